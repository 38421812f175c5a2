#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/motion/Animator.h"
#include "engine/view/Rendering.h"
#include "game/configs/items/ItemConfigBase.h"
#include "game/gameplay/stack/ItemStack.h"
#include "game/gameplay/stack/StackTypes.h"
#include "game/gameplay/stack/item/ItemBase.h"
#include "game/object_pool/ComponentPool.h"
#include "tests/game/GameTestSupport.h"

namespace item_test {

// Counts the landings an item container reports through a content-style button binding.
struct LandingCounter : engine::Component {
    int landings = 0;
    void Landed() { ++landings; }

    // Registers the counter's type and adds one to `object`.
    static LandingCounter& AddTo(engine::SceneObject& object) {
        engine::ComponentRegistry::Instance()
            .Register<LandingCounter>("LandingCounter")
            .Operation("Landed", &LandingCounter::Landed);
        return object.AddComponent<LandingCounter>();
    }
    // The binding a container calls on each landing.
    engine::ButtonBinding Binding() {
        engine::ButtonBinding landed;
        landed.target = &sceneObject();
        landed.componentType = "LandingCounter";
        landed.operation = "Landed";
        return landed;
    }
};

// A config with one box variant per height given.
inline game::ItemConfigRef MakeConfig(std::vector<float> heights, engine::Color color = {}) {
    auto config = std::make_shared<game::ItemConfigBase>();
    for (float h : heights) {
        game::Visual v;
        v.templateRenderer.sharedMaterials = {engine::Material{color}};
        v.OnMeshRendererChanged();
        v.meshSize = {1.0f, h, 1.0f};
        config->Visuals().push_back(v);
    }
    return config;
}

// The bounce scales the item up and back; the disappear clip shrinks it and reports its end.
inline void AddClips(engine::Animator& animator) {
    auto bounce = std::make_shared<engine::AnimationClip>();
    bounce->scale() = {
        {0.0f, engine::Vec3(1.0f)}, {0.1f, engine::Vec3(1.2f)}, {0.2f, engine::Vec3(1.0f)}};
    animator.SetClip("Bounce", bounce);
    auto disappear = std::make_shared<engine::AnimationClip>();
    disappear->scale() = {{0.0f, engine::Vec3(1.0f)}, {0.25f, engine::Vec3(0.1f)}};
    disappear->events() = {{0.25f, "Disappeared"}};
    animator.SetClip("Disappear", disappear);
}

// A stack-item template built as content builds it: every part on one object "StackItem" and
// wired to the others, movers idle, parked under an inactive root "Templates" so that it never
// runs. Registers the item types, which its clips' end event calls into.
inline game::ItemBase& AddStackItemTemplate(engine::World& world) {
    game::RegisterStackTypes(engine::ComponentRegistry::Instance());
    engine::SceneObject& templates = world.CreateObject("Templates");
    templates.SetActive(false);
    engine::SceneObject& item = world.CreateObject("StackItem", &templates.transform());
    item.AddComponent<engine::MeshFilter>();
    item.AddComponent<engine::MeshRenderer>();
    item.AddComponent<game::ItemMoverLocal>().SetEnabled(false);
    item.AddComponent<game::ItemMoverTransform>().SetEnabled(false);
    AddClips(item.AddComponent<engine::Animator>());
    auto& anim = item.AddComponent<game::ItemAnim>();
    game::test::SetField(anim, "moverWorld", &item);
    game::test::SetField(anim, "animator", &item);
    auto& base = item.AddComponent<game::ItemBase>();
    for (const char* part :
         {"meshFilter", "meshRenderer", "moverLocal", "moverTransform", "itemAnim"})
        game::test::SetField(base, part, &item);
    return base;
}

// A world with a stack-item template (AddStackItemTemplate).
struct ItemWorld {
    engine::World world;
    game::ItemBase* itemTemplate = &AddStackItemTemplate(world);
    engine::SceneObject& templateObject = itemTemplate->sceneObject();

    game::ItemBase& NewItem(const game::ItemConfigRef& config, engine::Vec3 at = {}) {
        game::ItemBase* item = game::ComponentPool<game::ItemBase>::Get(itemTemplate).Get(at);
        item->Load(config);
        return *item;
    }

    // Steps 0.02 s frames (one physics step each) until nothing flies or glides.
    void Settle(int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            world.RunFrames(1, 0.02f);
            std::vector<game::ItemMover*> movers;
            world.FindObjectsOfType(movers);
            bool moving = false;
            for (auto* m : movers)
                moving = moving || m->enabled();
            if (!moving) return;
        }
    }
};

}  // namespace item_test
