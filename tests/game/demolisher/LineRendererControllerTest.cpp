/*
 * Checks that the chain's line starts at its own object and ends at that object's first child.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/motion/LineRenderer.h"
#include "game/demolisher/LineRendererController.h"

using engine::Vec3;

TEST(LineRendererControllerTest, ChainRunsFromItsObjectToItsFirstChildEveryFrame) {
    engine::World world;
    engine::SceneObject& anchor = world.CreateObject("ChainAnchor");
    engine::LineRenderer& line = anchor.AddComponent<engine::LineRenderer>();
    anchor.AddComponent<game::LineRendererController>();
    engine::SceneObject& ball = world.CreateObject("Ball", &anchor.transform());
    ball.transform().SetLocalPosition(Vec3(0, -3, 0));
    // No frame has run yet, so the two points do not depend on an update.
    EXPECT_EQ(line.positionCount(), 2);

    anchor.transform().SetPosition(Vec3(1, 5, 2));
    // Set after the anchor, because moving the parent carries the child along.
    ball.transform().SetPosition(Vec3(2, 1, 4));  // swung away
    world.RunFrames(1);
    EXPECT_EQ(line.GetPosition(0), Vec3(1, 5, 2));
    EXPECT_EQ(line.GetPosition(1), Vec3(2, 1, 4));
}
