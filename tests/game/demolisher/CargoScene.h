#pragma once

// A level scene with the vehicle's cargo: the vehicle (a kinematic body with a trigger volume,
// its Demolisher and MagneticField), the cargo controller over its stacks, the stack-item pool,
// and helpers that drop loot and set up a factory.

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/MagneticField.h"
#include "game/demolisher/StackController.h"
#include "game/gameplay/stack/ItemPool.h"
#include "game/gameplay/stack/ItemStack.h"
#include "game/trigger_zones/Factory.h"
#include "tests/game/GameScene.h"
#include "tests/game/gameplay/stack/ItemTestSupport.h"

namespace cargo_test {

inline constexpr int LootLayer = 8;

class CargoScene : public testscene::GameScene {
public:
    // The vehicle at the origin facing +z; `stackCount` cargo stacks under the controller; the
    // field collects onto and unloads from the first stack. Runs the first frame (the scene
    // starts size the cargo). `more` adds to the scene before it wakes.
    void BuildCargo(int capacity, int stackCount = 1, float fieldSize = 1.0f,
                    const std::function<void()>& more = {}) {
        startParams->StartMaxStack = capacity;
        upgrades = std::make_shared<game::UpgradesSetting>();
        upgrades->StackIncreasePerLevel = 4;
        upgrades->MoneyPerOneStone = 5;
        Build([&] {
            storage->UpgradesSetting = upgrades;
            engine::World& w = world;
            itemTemplate = &item_test::AddStackItemTemplate(w);
            engine::SceneObject& itemObject = itemTemplate->sceneObject();

            engine::SceneObject& poolObject = w.CreateObject("ItemPool");
            itemPool = &poolObject.AddComponent<game::ItemPool>();
            game::test::SetField(*itemPool, "_itemTemplate", &itemObject);

            vehicle = &w.CreateObject("Demolisher");
            vehicle->SetTag("Player");
            body = &vehicle->AddComponent<engine::Rigidbody>();
            body->SetIsKinematic(true);
            trigger = &vehicle->AddComponent<engine::SphereCollider>();
            trigger->SetIsTrigger(true);
            trigger->SetRadius(1.0f);
            demolisher = &vehicle->AddComponent<game::Demolisher>();
            field = &vehicle->AddComponent<game::MagneticField>();
            field->LayerMask = engine::LayerBit(LootLayer);
            gameManager->Demolisher = demolisher;

            engine::SceneObject& cargoObject = w.CreateObject("Cargo", &vehicle->transform());
            cargoObject.transform().SetLocalPosition({0.0f, 1.0f, -1.0f});
            cargo = &cargoObject.AddComponent<game::StackController>();
            for (int i = 0; i < stackCount; ++i) {
                engine::SceneObject& s =
                    w.CreateObject("Stack" + std::to_string(i), &cargoObject.transform());
                s.transform().SetLocalPosition({0.5f * static_cast<float>(i), 0.0f, 0.0f});
                game::ItemStack& stack = s.AddComponent<game::ItemStack>();
                stack.SetContainer(&s.transform());
                stacks.push_back(&stack);
            }
            if (!stacks.empty()) {
                game::test::SetField(*field, "_receiver.value", &stacks[0]->sceneObject());
                game::test::SetField(*field, "_source.value", &stacks[0]->sceneObject());
            }
            game::test::SetField(*field, "fieldSize", fieldSize);
            if (more) more();
        });
        if (!stacks.empty())
            stacks[0]->OnChangedDetailed.Subscribe([this](game::ItemBase*, bool added) {
                if (!added) unloads.push_back(engine::Time::time());
            });
        Steps(1);
    }

    // A loot item from the game manager's pool, loaded now (so not ready for a second).
    game::SomeItem& DropLoot(const engine::Vec3& at, int layer = LootLayer,
                             const std::string& tag = "Item") {
        game::SomeItem* loot = gameManager->ItemsPool->Get(at);
        engine::SceneObject& object = loot->sceneObject();
        object.SetLayer(layer);
        object.SetTag(tag);
        if (!object.GetComponent<engine::SphereCollider>())
            object.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
        loot->Load(config);
        return *loot;
    }

    // A static trigger box tagged "Factory" with the factory on it (or no receiver at all).
    engine::SceneObject& AddFactory(const engine::Vec3& at, bool withFactory = true) {
        engine::SceneObject& object = world.CreateObject("Factory");
        object.SetTag("Factory");
        object.transform().SetPosition(at);
        auto& box = object.AddComponent<engine::BoxCollider>();
        box.SetIsTrigger(true);
        box.SetSize(engine::Vec3(2.0f));
        if (withFactory) factory = &object.AddComponent<game::Factory>();
        return object;
    }

    // Runs frames of one physics step each (0.02 s).
    void Steps(int n) { world.RunFrames(n, 0.02f); }

    int FreeStackItems() const { return itemPool->ObjectPool()->FreeCount(); }

    game::ItemConfigRef config = item_test::MakeConfig({0.5f});
    std::shared_ptr<game::UpgradesSetting> upgrades;
    game::ItemBase* itemTemplate = nullptr;
    game::ItemPool* itemPool = nullptr;
    engine::SceneObject* vehicle = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::SphereCollider* trigger = nullptr;
    game::Demolisher* demolisher = nullptr;
    game::MagneticField* field = nullptr;
    game::StackController* cargo = nullptr;
    std::vector<game::ItemStack*> stacks;
    game::Factory* factory = nullptr;
    std::vector<double> unloads;  // game time of each item that left the first stack
};

}  // namespace cargo_test
