#include "engine/core/Component.h"

#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return _owner->transform();
}
World& Component::world() const {
    return _owner->world();
}
std::string Component::Describe() const {
    return Object::Describe() + (_owner ? " on '" + _owner->name() + "'" : std::string());
}

const std::string& Component::name() const {
    return _owner->name();
}
const std::string& Component::tag() const {
    return _owner->tag();
}
bool Component::CompareTag(std::string_view tag) const {
    return _owner->CompareTag(tag);
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Before the creation step, or without an owner, only the flag changes. It is stored first so
    // the world is called with the new value in place.
    if (_created && _owner) _owner->world().RefreshLive(*this);
}

bool Component::isActiveAndEnabled() const {
    return _enabled && _owner && _owner->activeInHierarchy();
}

RoutineId Component::StartRoutine(Routine routine) {
    return world().AddRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    world().StopRoutine(id);
}
void Component::StopAllRoutines() {
    world().StopRoutines(*this);
}

}  // namespace engine
