#pragma once

#include <cstddef>
#include <functional>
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
// A whole play hits thousands of times: the first Kept pulses are kept, the others only counted,
// so the record neither grows without end nor allocates once it is made.
class RecordingBackend : public Backend {
public:
    static constexpr size_t Kept = 256;
    RecordingBackend() { pulses.reserve(Kept); }
    void Impact(HapticImpact impact, const HapticOptions& options) override {
        if (pulses.size() < Kept)
            pulses.push_back(Pulse{impact, options});
        else
            ++dropped;
    }
    std::vector<Pulse> pulses;
    size_t dropped = 0;  // pulses past the first Kept
};

// Sends the pulse to the backend, and to the game controllers' rumble when the options ask for
// it and a window with controllers has set one.
void Impact(HapticImpact impact, const HapticOptions& options = {});
// Rumbles controller `controllerId` (-1: every one); empty: no controllers.
using RumbleFn = std::function<void(HapticImpact impact, int controllerId)>;
void SetControllerRumble(RumbleFn rumble);
void SetBackend(std::unique_ptr<Backend> backend);
Backend& CurrentBackend();
// The current backend when it records (the default), else nullptr.
RecordingBackend* Recorder();

}  // namespace Haptics
}  // namespace engine
