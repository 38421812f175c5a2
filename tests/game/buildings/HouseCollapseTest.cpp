// The fall of a whole house in the first level: only the last standing part brings it down, with
// dust where it stood and a shake of the camera, once.
#include <gtest/gtest.h>

#include <vector>

#include "game/buildings/BuildPart.h"
#include "game/buildings/HouseCollapse.h"
#include "game/core/CameraManager.h"
#include "game/core/GameManager.h"
#include "game/level_management/Island.h"
#include "tests/game/ContentWorld.h"

namespace {

TEST(HouseCollapseTest, TheLastStandingPartBringsTheHouseDownOnce) {
    game::test::ContentWorld content{RUBBLE_CONTENT_DIR};
    engine::World& world = content.world;
    content.UseScenes().LoadSceneNow(1);
    content.RunFrames(3);
    std::vector<game::HouseCollapse*> found;
    world.FindObjectsOfType(found);
    ASSERT_EQ(found.size(), 1u) << "the level scene places it";
    game::HouseCollapse& watch = *found[0];
    // One house per building of every island (the later, inactive islands' too) made of parts.
    int buildings = 0;
    for (const auto& island : game::GameManager::Instance->Islands) {
        const engine::Transform* parent = island->buildingsParent();
        ASSERT_NE(parent, nullptr);
        for (int i = 0; i < parent->childCount(); ++i) {
            std::vector<game::BuildPart*> inside;
            parent->GetChild(i)->sceneObject().GetComponentsInChildren(inside, true);
            if (!inside.empty()) ++buildings;
        }
    }
    EXPECT_GT(buildings, 10);
    EXPECT_EQ(watch.houseCount(), buildings);

    engine::SceneObject* house = world.Find("Island1/Buildings/LongHouse3");
    ASSERT_NE(house, nullptr);
    std::vector<game::BuildPart*> parts;
    house->GetComponentsInChildren(parts);
    ASSERT_GE(parts.size(), 3u);
    std::vector<engine::Vec3> fallenAt;
    watch.OnHouseCollapsedEvent.Subscribe([&](engine::Vec3 at) { fallenAt.push_back(at); });
    game::CameraManager& cameras = *game::GameManager::Instance->CameraManager;

    // Every part but one: ordinary breaks. (A column falls by itself with the walls it carries,
    // so the one left standing is a part that is not a column.)
    game::BuildPart* last = nullptr;
    for (game::BuildPart* part : parts) {
        if (!last && part->sceneObject().name() == "Part" &&
            part->sceneObject().transform().parent()->sceneObject().name().starts_with("Wall"))
            last = part;
        else
            part->HP = 0.0f;
    }
    ASSERT_NE(last, nullptr);
    content.RunFrames(5);
    ASSERT_FALSE(last->_isDestroyed) << "one part still stands";
    EXPECT_EQ(watch.collapsedCount(), 0);
    EXPECT_TRUE(fallenAt.empty());
    EXPECT_FALSE(watch.dust()->isPlaying());

    last->HP = 0.0f;
    content.RunFrames(2);
    EXPECT_EQ(watch.collapsedCount(), 1);
    ASSERT_EQ(fallenAt.size(), 1u);
    EXPECT_LT(glm::distance(fallenAt[0], house->transform().position()), 1e-3f);
    ASSERT_TRUE(watch.dust()->isPlaying());
    const engine::Vec3 cloud = watch.dust()->particles()[0].position;
    EXPECT_LT(std::hypot(cloud.x - fallenAt[0].x, cloud.z - fallenAt[0].z), 2.0f)
        << "the dust rises where the house stood";
    EXPECT_GT(cameras.shakeTimer(), 0.0f);

    content.RunFrames(120);
    EXPECT_EQ(watch.collapsedCount(), 1) << "a fallen house falls once";
    EXPECT_EQ(cameras.shakeTimer(), 0.0f) << "the shake is short";
}

}  // namespace
