#pragma once

#include <memory>
#include <vector>

namespace engine {

enum class HapticImpact { Light, Medium, Heavy };

// How a pulse may be delivered where the device has no impact engine.
struct HapticOptions {
    bool fallbackToVibration = false;  // a plain vibration motor instead
    bool controllerRumble = false;     // rumble a game controller as well
    int controllerId = -1;             // -1: every controller
};

namespace Haptics {

struct Pulse {
    HapticImpact impact;
    HapticOptions options;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual void Impact(HapticImpact impact, const HapticOptions& options) = 0;
};

// The default: there is no device here, so pulses are kept for whoever wants to see them.
class RecordingBackend : public Backend {
public:
    void Impact(HapticImpact impact, const HapticOptions& options) override {
        pulses.push_back(Pulse{impact, options});
    }
    std::vector<Pulse> pulses;
};

void Impact(HapticImpact impact, const HapticOptions& options = {});
void SetBackend(std::unique_ptr<Backend> backend);
Backend& CurrentBackend();
// The current backend when it records (the default), else nullptr.
RecordingBackend* Recorder();

}  // namespace Haptics
}  // namespace engine
