#include "game/buildings/HouseCollapse.h"

#include "game/buildings/BuildPart.h"
#include "game/core/CameraManager.h"
#include "game/core/GameManager.h"

namespace game {

void HouseCollapse::Start() {
    engine::SceneObject& emitter = world().CreateObject("HouseDust");
    engine::ParticleSystem& dust = emitter.AddComponent<engine::ParticleSystem>();
    dust.burst() = _dust;
    _emitter = &dust;

    std::vector<BuildPart*> parts;
    world().FindObjectsOfType(parts, true);
    for (BuildPart* part : parts) {
        // A part sits beside its fragments under one object; the house holds those pairs.
        engine::Transform* pair = part->transform().parent();
        engine::Transform* house = pair && pair->parent() ? pair->parent() : pair;
        if (!house) continue;
        size_t index = 0;
        while (index < _houses.size() && _houses[index].root.Get() != house)
            ++index;
        if (index == _houses.size()) _houses.push_back({house, 0, 0});
        ++_houses[index].standing;
        ++_houses[index].parts;
        part->OnBreakEvent.Subscribe(*this, [this, index] { PartFell(index); });
    }
}

void HouseCollapse::PartFell(size_t index) {
    House& house = _houses[index];
    if (--house.standing != 0) return;
    const engine::Transform* root = house.root.Get();
    if (!root) return;
    // A lone part falling is an ordinary break, not a house coming down.
    if (house.parts < 2) return;
    const engine::Vec3 at = root->position();
    ++_collapsed;
    if (engine::ParticleSystem* dust = _emitter.Get()) {
        dust->transform().SetPosition(at + engine::Vec3(0.0f, 0.5f, 0.0f));
        dust->Play();
    }
    if (GameManager* gm = GameManager::Instance.Get())
        if (CameraManager* cameras = gm->CameraManager.Get())
            cameras->CameraShake(_shakeIntensity, _shakeTime);
    OnHouseCollapsedEvent.Raise(at);
}

}  // namespace game
