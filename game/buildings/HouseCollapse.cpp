#include "game/buildings/HouseCollapse.h"

#include <algorithm>

#include "game/buildings/BuildPart.h"
#include "game/core/CameraManager.h"
#include "game/core/GameManager.h"
#include "game/level_management/Island.h"

namespace game {

void HouseCollapse::Start() {
    engine::SceneObject& emitter = world().CreateObject("HouseDust");
    engine::ParticleSystem& dust = emitter.AddComponent<engine::ParticleSystem>();
    dust.burst() = _dust;
    _emitter = &dust;

    // A house is a child of an island's buildings parent; a part outside every island's falls
    // back to the object above its own pair of part and fragments.
    std::vector<const engine::Transform*> buildingParents;
    if (const GameManager* gm = GameManager::Instance.Get())
        for (const auto& island : gm->Islands)
            if (island && island->buildingsParent())
                buildingParents.push_back(island->buildingsParent());
    const auto houseOf = [&](engine::Transform& part) -> engine::Transform* {
        for (engine::Transform* t = &part; t->parent(); t = t->parent())
            if (std::find(buildingParents.begin(), buildingParents.end(), t->parent()) !=
                buildingParents.end())
                return t;
        engine::Transform* pair = part.parent();
        return pair && pair->parent() ? pair->parent() : pair;
    };

    std::vector<BuildPart*> parts;
    world().FindObjectsOfType(parts, true);
    for (BuildPart* part : parts) {
        engine::Transform* house = houseOf(part->transform());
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
