#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/motion/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/view/Rendering.h"
#include "game/buildings/BuildPart.h"
#include "game/buildings/SuperBuilding.h"
#include "game/core/Layers.h"
#include "tests/game/GameScene.h"

using engine::Vec3;

namespace {

// Borrowed pointers to objects the world owns. They stay usable after a break, because a broken
// part is switched off and not destroyed.
struct Part {
    game::BuildPart* part = nullptr;
    engine::SceneObject* fragment = nullptr;  // the part's sibling at index 1
    engine::SceneObject& object() const { return part->sceneObject(); }
};

class BuildingTest : public ::testing::Test {
protected:
    BuildingTest() {
        // The order of these calls gives the level index. The first number is the hit points, the
        // second the count of dropped items, so a broken level 0 part is expected to leave two.
        scene.AddBuildParams(10.0f, 2);  // level 0
        scene.AddBuildParams(5.0f, 0);   // level 1: drops nothing
    }

    // A part at `at` under a holder whose second child is the part's fragment version.
    Part AddPart(int level, const Vec3& at) {
        engine::World& w = scene.world;
        engine::SceneObject& holder = w.CreateObject("Wall");
        // The part keeps its default place under the holder, so its world position is also `at`,
        // which the loot check relies on.
        holder.transform().SetPosition(at);
        engine::SceneObject& object = w.CreateObject("Part", &holder.transform());
        object.SetLayer(game::Layers::Building);
        object.AddComponent<engine::BoxCollider>();
        Part p;
        p.part = &object.AddComponent<game::BuildPart>();
        p.part->BuildPartLevel = level;
        p.part->HP = 999.0f;  // the level's hit points replace it
        // Creation order sets the child index: the part is 0 and this is 1, so it must not be
        // created first.
        p.fragment = &w.CreateObject("Fragment", &holder.transform());
        return p;
    }

    game::SuperBuilding* AddBuilding(float hp, int itemCount, const Vec3& at) {
        engine::World& w = scene.world;
        engine::SceneObject& object = w.CreateObject("House");
        object.transform().SetPosition(at);
        object.SetLayer(game::Layers::Building);
        object.AddComponent<engine::MeshRenderer>();
        object.AddComponent<engine::BoxCollider>();
        auto* building = &object.AddComponent<game::SuperBuilding>();
        building->HP = hp;
        building->ItemCount = itemCount;
        engine::SceneObject& pieces = w.CreateObject("Pieces", &object.transform());
        // The pieces start switched off, so finding them active later proves that the break turned
        // them on.
        for (int i = 0; i < 2; ++i)
            w.CreateObject("Piece", &pieces.transform()).SetActive(false);
        game::test::SetField(*building, "_piecesParent", &pieces);
        return building;
    }

    // Entries are handles that can go empty when their item is destroyed, so test them before use.
    const std::vector<engine::ObjPtr<game::SomeItem>>& Loot() const {
        return scene.gameManager->unreceiveItems;
    }

    testscene::GameScene scene;
};

struct HpCase {
    const char* name;
    float hp;
    bool breaks;
};
// Lets a failing test print the case's name in place of its raw bytes.
void PrintTo(const HpCase& c, std::ostream* os) {
    *os << c.name;
}

class BuildPartHpTest : public BuildingTest, public ::testing::WithParamInterface<HpCase> {};

TEST_P(BuildPartHpTest, BreaksAtZeroOrBelowOnly) {
    const HpCase& c = GetParam();
    Part p;
    engine::SceneObject* off = nullptr;
    const Vec3 at(4, 0, -2);
    scene.Build([&] {
        p = AddPart(0, at);
        off = &scene.world.CreateObject("Decoration");
        game::test::SetField(*p.part, "_objectToOff", off);
    });
    scene.world.RunFrames(1);
    EXPECT_FLOAT_EQ(p.part->HP, 10.0f) << "the level's hit points, not the scene's";
    EXPECT_FALSE(p.fragment->activeSelf()) << "the fragment waits for the break";
    EXPECT_EQ(scene.menu->BuildPartsCount(), 1);

    // Has to come after the first frame, which overwrites HP with the level's value.
    p.part->HP = c.hp;
    scene.world.RunFrames(1);

    EXPECT_EQ(p.part->_isDestroyed, c.breaks);
    EXPECT_EQ(p.object().activeSelf(), !c.breaks);
    EXPECT_EQ(p.fragment->activeSelf(), c.breaks);
    EXPECT_EQ(off->activeSelf(), !c.breaks);
    EXPECT_EQ(scene.menu->BrokenBuildPartsCount(), c.breaks ? 1 : 0);
    // Two is the drop count of level 0. The assertion is fatal, so the loop below runs only over a
    // list of the expected size.
    ASSERT_EQ(Loot().size(), c.breaks ? 2u : 0u);
    for (const auto& item : Loot()) {
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->sceneObject().activeInHierarchy());
        EXPECT_EQ(item->transform().position(), at) << "loot starts at the part's pivot";
        EXPECT_EQ(item->ItemConfig(), scene.buildParams[0]->ItemConfig) << "its level's kind";
    }
}

// The names become part of the test names, so they have to be unique and free of spaces. 0.01 pins
// the limit from above: any positive rest keeps the part standing.
INSTANTIATE_TEST_SUITE_P(HitPoints, BuildPartHpTest,
                         ::testing::Values(HpCase{"Zero", 0.0f, true}, HpCase{"Below", -3.0f, true},
                                           HpCase{"JustAbove", 0.01f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ColumnCase {
    const char* name;
    // Indexes into the test's walls, counted from 0.
    std::vector<int> wallsDown;
    bool breaks;
};
void PrintTo(const ColumnCase& c, std::ostream* os) {
    *os << c.name;
}

class ColumnTest : public BuildingTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnTest, BreaksByItselfWhenItsFirstTwoWallsAreDown) {
    const ColumnCase& c = GetParam();
    Part column;
    std::vector<Part> walls;
    scene.Build([&] {
        for (int i = 0; i < 3; ++i)
            walls.push_back(AddPart(1, Vec3(static_cast<float>(i), 0, 0)));
        // The column is level 0 and the walls are level 1, so any loot found can only be the
        // column's.
        column = AddPart(0, Vec3(0, 0, 5));
        game::test::SetField(*column.part, "_isCollone", true);
        game::test::SetField(*column.part, "_connettedWalls",
                             std::vector<engine::SceneObject*>{
                                 &walls[0].object(), &walls[1].object(), &walls[2].object()});
    });
    scene.world.RunFrames(1);
    for (int i : c.wallsDown)
        walls[static_cast<size_t>(i)].part->HP = 0.0f;
    // A column updated before its walls would see them down only in the next frame, so two frames
    // are run.
    scene.world.RunFrames(2);

    EXPECT_EQ(column.part->_isDestroyed, c.breaks);
    EXPECT_EQ(column.fragment->activeSelf(), c.breaks);
    // With walls 0 and 1 down the column follows, giving 2 + 1 = 3 broken parts; with 0 and 2 down
    // it stands and the count is 2.
    EXPECT_EQ(scene.menu->BrokenBuildPartsCount(),
              static_cast<int>(c.wallsDown.size()) + (c.breaks ? 1 : 0));
    EXPECT_EQ(Loot().size(), c.breaks ? 2u : 0u) << "the walls' level drops nothing";
}

// FirstAndThird shows that the number of fallen walls does not decide: two are down, but not the
// first two.
INSTANTIATE_TEST_SUITE_P(Walls, ColumnTest,
                         ::testing::Values(ColumnCase{"FirstTwo", {0, 1}, true},
                                           ColumnCase{"All", {0, 1, 2}, true},
                                           ColumnCase{"FirstAndThird", {0, 2}, false},
                                           ColumnCase{"SecondOnly", {1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildingTest, SingleBuildingSwapsToItsPiecesAndDropsItsOwnCountOnce) {
    game::SuperBuilding* building = nullptr;
    engine::ParticleSystem* vfx = nullptr;
    engine::ParticleSystem* vfx2 = nullptr;
    engine::SceneObject* roof = nullptr;
    scene.Build([&] {
        building = AddBuilding(20.0f, 3, Vec3(0, 0, 8));
        // A detail of its look, and an effect that plays from inside it.
        roof = &scene.world.CreateObject("Roof", &building->transform());
        vfx = &scene.world.CreateObject("Dust", &building->transform())
                   .AddComponent<engine::ParticleSystem>();
        vfx2 = &scene.world.CreateObject("Sparks").AddComponent<engine::ParticleSystem>();
        game::test::SetField(*building, "_hitVFX", &vfx->sceneObject());
        game::test::SetField(*building, "_hitVFX2", &vfx2->sceneObject());
    });
    scene.world.RunFrames(1);
    EXPECT_EQ(scene.menu->BuildPartsCount(), 1);

    building->HP = 0.0f;
    scene.world.RunFrames(3);

    EXPECT_TRUE(building->sceneObject().activeSelf()) << "the building's object stays";
    EXPECT_FALSE(building->GetComponent<engine::MeshRenderer>()->enabled());
    EXPECT_FALSE(building->GetComponent<engine::BoxCollider>()->enabled());
    const engine::Transform& pieces = *building->transform().GetChild(0);
    for (int i = 0; i < pieces.childCount(); ++i)
        EXPECT_TRUE(pieces.GetChild(i)->sceneObject().activeSelf());
    EXPECT_TRUE(pieces.sceneObject().activeSelf());
    EXPECT_FALSE(roof->activeSelf()) << "its details go with its intact look";
    EXPECT_TRUE(vfx->sceneObject().activeSelf());
    EXPECT_EQ(vfx->playCount(), 1);
    EXPECT_EQ(vfx2->playCount(), 1);
    EXPECT_EQ(scene.menu->BrokenBuildPartsCount(), 1);
    ASSERT_EQ(Loot().size(), 3u) << "its own count, not the table's";
    for (const auto& item : Loot())
        EXPECT_EQ(item->ItemConfig(), scene.buildParams[0]->ItemConfig) << "the first entry's kind";
}

TEST_F(BuildingTest, BreakingEveryCountedPartFillsTheProgressToExactlyOne) {
    std::vector<Part> parts;
    game::SuperBuilding* building = nullptr;
    scene.Build([&] {
        for (int i = 0; i < 3; ++i)
            parts.push_back(AddPart(1, Vec3(static_cast<float>(2 * i), 0, 0)));
        building = AddBuilding(20.0f, 0, Vec3(0, 0, 8));
    });
    scene.world.RunFrames(1);
    // Three parts and one building; the building counts as a single part.
    ASSERT_EQ(scene.menu->BuildPartsCount(), 4);

    parts[0].part->HP = 0.0f;
    scene.world.RunSeconds(0.3f);
    // One of four is broken, 1 / 4 = 0.25. The 0.3 seconds before this let the bar's animation
    // finish.
    EXPECT_FLOAT_EQ(scene.progressBar->fillAmount(), 0.25f);

    // The rest break in one frame: their animations overlap and the last writer ends on 1.
    parts[1].part->HP = parts[2].part->HP = 0.0f;
    building->HP = 0.0f;
    scene.world.RunSeconds(0.3f);
    EXPECT_EQ(scene.menu->BrokenBuildPartsCount(), 4);
    EXPECT_EQ(static_cast<float>(scene.menu->BrokenBuildPartsCount()) /
                  static_cast<float>(scene.menu->BuildPartsCount()),
              1.0f);
    // Compared without tolerance, unlike the quarter above: a bar that stops a rounding step short
    // of full fails.
    EXPECT_EQ(scene.progressBar->fillAmount(), 1.0f);
}

TEST_F(BuildingTest, WithoutAUiTheBreakShowsButIsNeitherCountedNorLooted) {
    Part p;
    scene.Build([&] { p = AddPart(0, Vec3(0.0f)); });
    scene.world.RunFrames(1);
    engine::Destroy(scene.ui->sceneObject());
    // The frame completes the destruction, so the UI is already gone when the part breaks.
    scene.world.RunFrames(1);

    p.part->HP = 0.0f;
    scene.world.RunFrames(1);
    EXPECT_FALSE(p.object().activeSelf());
    EXPECT_TRUE(p.fragment->activeSelf());
    // The part has been swapped for its fragment but the flag stays false, so the flag cannot be
    // used to tell whether a part still stands.
    EXPECT_FALSE(p.part->_isDestroyed);
    EXPECT_TRUE(Loot().empty());
}

}  // namespace
