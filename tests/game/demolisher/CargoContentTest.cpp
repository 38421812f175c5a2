#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "game/buildings/SomeItem.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/StackController.h"
#include "game/gameplay/stack/ItemStack.h"
#include "tests/game/ContentWorld.h"
#include "tests/game/gameplay/stack/ItemTestSupport.h"

namespace {

// The magnetic field and the cargo as a scene file writes them: the field's interface
// references, its layer mask, and a controller over three stacks.
TEST(CargoContentTest, AScenesFieldCollectsOntoTheCargoTheFileNames) {
    game::test::ContentWorld content;
    engine::World& world = content.world;
    world.GetSystem<engine::PhysicsWorld>()->SetGravity(engine::Vec3(0.0f));
    engine::BuildList list;
    list.scenes.push_back({"cargo", "game/cargo.json"});
    content.UseScenes(list).LoadSceneNow(0);
    world.RunFrames(1, 0.02f);

    auto* cargo = world.Find("Demolisher/Cargo")->GetComponent<game::StackController>();
    std::vector<int> capacities;
    for (const auto& stack : cargo->ItemStacks())
        capacities.push_back(stack->Capacity());
    EXPECT_EQ(capacities, (std::vector<int>{4, 3, 3}))
        << "10 from the start params, the remainder to the first stack";

    // Lying loot without a config would be ready at once: it is dropped and loaded here.
    auto* loot = world.FindObjectOfType<game::SomeItem>(true);
    ASSERT_NE(loot, nullptr);
    loot->sceneObject().SetActive(true);
    loot->Load(item_test::MakeConfig({0.5f}));
    world.RunFrames(50, 0.02f);
    EXPECT_FALSE(loot->sceneObject().activeSelf());
    auto* first = world.Find("Demolisher/Cargo/Stack0")->GetComponent<game::ItemStack>();
    EXPECT_EQ(first->Count(), 1);
    EXPECT_EQ(first->StackItems()[0]->Config(), loot->ItemConfig());
}

}  // namespace
