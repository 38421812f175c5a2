#include "engine/services/Haptics.h"

#include "engine/core/ProcessState.h"

namespace engine::Haptics {

namespace {
struct Installed {
    std::unique_ptr<Backend> backend;
    RumbleFn rumble;
};
std::unique_ptr<Backend>& Slot() {
    return ProcessWide<Installed>().backend;
}
}  // namespace

Backend& CurrentBackend() {
    auto& b = Slot();
    if (!b) b = std::make_unique<RecordingBackend>();
    return *b;
}

void SetBackend(std::unique_ptr<Backend> backend) {
    Slot() = std::move(backend);
}

// Calling this first creates the default recorder. The pointer is valid until SetBackend replaces
// the backend.
RecordingBackend* Recorder() {
    return dynamic_cast<RecordingBackend*>(&CurrentBackend());
}

void Impact(HapticImpact impact, const HapticOptions& options) {
    CurrentBackend().Impact(impact, options);
    const RumbleFn& rumble = ProcessWide<Installed>().rumble;
    if (options.controllerRumble && rumble) rumble(impact, options.controllerId);
}

void SetControllerRumble(RumbleFn rumble) {
    ProcessWide<Installed>().rumble = std::move(rumble);
}

}  // namespace engine::Haptics
