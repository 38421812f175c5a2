/*
 * Forwards impact pulses to one process-wide backend, creating a RecordingBackend when none is
 * set, so pulses can be sent without any setup.
 */
#include "engine/services/Haptics.h"

namespace engine::Haptics {

namespace {
std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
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
}

}  // namespace engine::Haptics
