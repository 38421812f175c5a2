#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "engine/data/SceneLoader.h"
#include "engine/view/UI.h"
#include "game/GameTypes.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/StackController.h"
#include "game/level_management/Island.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;

namespace {

class LevelSceneTest : public ::testing::Test, protected game::test::ContentWorld {
protected:
    template <class T>
    T& Find(const char* path) {
        SceneObject* o = world.Find(path);
        EXPECT_NE(o, nullptr) << path;
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
};

// A level scene from content, resumed on its second island, wakes in the orders its types
// declare: the file lists every reader before what it reads.
TEST_F(LevelSceneTest, ResumedLevelFromContentWakesInOrderAndSlidesItsIsland) {
    // Seeded before the load, since the manager takes its cash and island number from the save
    // while the scene wakes.
    save.store().SetInt(StoreKeys::CashAmount, 120);
    save.store().SetInt(StoreKeys::CurrentIslandNumber, 1);
    save.store().SetInt(StoreKeys::LevelCounter, 5);
    LoadSceneFile(world, "scenes/game/level.json");
    world.RunFrames(1);

    GameManager* gm = GameManager::Instance.Get();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->CashAmount(), 120) << "the saved cash replaces the scene's";
    EXPECT_NE(gm->ItemsPool, nullptr);
    EXPECT_EQ(Find<Text>("UI/InGameMenu/Cash").text(), "120");
    EXPECT_EQ(Find<Text>("UI/InGameMenu/Level").text(), "Level 5");
    EXPECT_FLOAT_EQ(gm->Demolisher->GetDemolisherData(DemolisherDataType::MaxStack), 9.0f);
    // The cargo has to end up with the vehicle's own limit of 9, which shows that the value
    // reached it during start-up.
    EXPECT_EQ(Find<StackController>("Demolisher/Cargo").stackSize(), 9);
    EXPECT_TRUE(world.Find("Demolisher/Speed0"));
    // Find serves as a check for active objects here: the wall is found while the base is closed
    // and no longer found once the island has arrived.
    EXPECT_TRUE(world.Find("Base/FrontWall"));
    EXPECT_FALSE(world.Find("Island0"));

    world.RunSeconds(3.2f);
    EXPECT_NEAR(Find<Island>("Island1").transform().position().x, 0.0f, 1e-3f);
    EXPECT_TRUE(world.Find("Island1/Buildings/House"));
    EXPECT_FALSE(world.Find("Base/FrontWall"));

    // The settings toggle is bound to buttons by name.
    ButtonBinding off;
    off.argKind = ButtonBinding::ArgKind::Bool;
    off.boolArg = false;
    ASSERT_TRUE(InvokeOperation(*UIManager::Instance->InGameMenu, "VibrationStatusSwitcher", &off));
    EXPECT_FALSE(gm->IsVibrationActive);
    // The two objects show the opposite of the state: with vibration off, VibrationOn is the one
    // found.
    EXPECT_TRUE(world.Find("UI/InGameMenu/VibrationOn"));
    EXPECT_FALSE(world.Find("UI/InGameMenu/VibrationOff"));
}

}  // namespace
