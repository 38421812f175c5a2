#include "engine/core/SceneObject.h"

#include <cxxabi.h>
#include <algorithm>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

std::string DemangledName(const std::type_info& t) {
    int status = 0;
    char* raw = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : t.name();
    // __cxa_demangle returns memory from malloc, so it is freed here; on failure raw is null,
    // which free accepts.
    std::free(raw);
    return name;
}

SceneObject::SceneObject(World& world, std::string name) : _world(&world), _name(std::move(name)) {
    auto t = std::make_unique<Transform>();
    t->_owner = this;
    t->_type = &TypeInfoOf<Transform>();
    t->_sequence = world._nextSequence++;
    _transform = t.get();
    _components.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Later components may refer to earlier ones (the transform last of all).
    while (!_components.empty())
        _components.pop_back();
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Problem("SceneObject '{}': layer {} is outside 0..31", _name, layer);
        return;
    }
    if (layer == _layer) return;
    _layer = layer;
    // Physics mirrors the layer with the placement: one version to compare tells it both.
    ++_transform->_version;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    World::ActivationBatch batch(*_world);
    _world->RefreshActivation(*this);
}

void SceneObject::MarkSurviveSceneLoads() {
    // The flag lives on the root, so after a reparent the answer comes from the new root's flag.
    _transform->root().sceneObject()._surviveSceneLoads = true;
}

bool SceneObject::surviveSceneLoads() const {
    return _transform->root().sceneObject()._surviveSceneLoads;
}

Component& SceneObject::AttachComponent(std::unique_ptr<Component> c,
                                        const ComponentTypeInfo& type) {
    c->_owner = this;
    c->_type = &type;
    c->_sequence = _world->_nextSequence++;
    Component& ref = *c;
    // Only an awake object can be touching already: the colliders of one still waking are
    // attached after its components have all come.
    if (type.hearsContacts && std::any_of(_components.begin(), _components.end(),
                                          [](const auto& x) { return x->_created; }))
        ++_world->_contactListenersAdded;
    _components.push_back(std::move(c));
    if (_activeInHierarchy && !_destroying) {
        World::ActivationBatch batch(*_world);
        _world->QueueActivation(ref);
    }
    return ref;
}

}  // namespace engine
