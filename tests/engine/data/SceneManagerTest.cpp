#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/data/SceneManager.h"
#include "tests/engine/data/TestTypes.h"

using namespace engine;
using namespace datatest;

namespace {

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Types come first, since scene files name their components and the load looks those names
        // up.
        RegisterTestTypes();
        SetContentRoot(RUBBLE_TEST_DATA_DIR);
        _scenes = &_world.AddSystem<SceneManager>(SceneManager::SystemOrder, _world,
                                                  BuildList::Load("build.json"));
        _scenes->LoadSceneNow(0);
        // Lets the first scene's components start before the list is cleared, so that later events
        // belong to the test.
        _world.RunFrames(1);
        Events().clear();
    }

    int RecordersAlive() {
        std::vector<Recorder*> all;
        _world.FindObjectsOfType(all, true);
        return static_cast<int>(all.size());
    }

    World _world;
    SceneManager* _scenes = nullptr;
};

TEST_F(SceneManagerTest, ALoadAtTheEndOfTheFrameReplacesAllButTheSurvivors) {
    // ObjPtr turns false once its object is destroyed, so it can be tested after the load, where a
    // raw pointer would dangle.
    ObjPtr<SceneObject> keeper = _world.Find("Keeper");
    ObjPtr<SceneObject> keeperChild = _world.Find("Keeper/Keeper Child");
    ObjPtr<SceneObject> old = _world.Find("Old");
    ASSERT_TRUE(keeper && keeperChild && old);
    EXPECT_EQ(_scenes->activeSceneName(), "first");

    ASSERT_TRUE(_scenes->LoadScene("Second"));
    EXPECT_TRUE(old);  // nothing changes before the frame ends
    _world.RunFrames(1);
    EXPECT_FALSE(old);
    EXPECT_TRUE(keeper);
    EXPECT_TRUE(keeperChild);
    EXPECT_EQ(_scenes->activeSceneIndex(), 1);
    SceneObject* late = _world.Find("Late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->sceneHandle(), _world.activeSceneHandle());
    EXPECT_NE(keeper->sceneHandle(), late->sceneHandle());

    // Creation steps by execution order at the load, starts before the next frame's updates;
    // inactive objects wait.
    _world.RunFrames(1);
    // The surviving keeper adds no entry: it is neither created nor started a second time.
    EXPECT_EQ(Events(), (std::vector<std::string>{"create early", "create late", "start early",
                                                  "start late"}));

    ASSERT_TRUE(_scenes->LoadScene(0));
    _world.RunFrames(1);
    EXPECT_EQ(_world.Find("Late"), nullptr);
    EXPECT_NE(_world.Find("Old"), nullptr);
    EXPECT_EQ(RecordersAlive(), 3);  // the keeper, and the first scene's two again
}

TEST_F(SceneManagerTest, ABackgroundLoadRisesOverSeveralFramesAndCompletes) {
    ObjPtr<SceneObject> old = _world.Find("Old");
    _scenes->SetObjectsPerFrame(3);
    auto op = _scenes->LoadSceneAsync("many");
    std::vector<float> seen;
    for (int frame = 0; frame < 5000 && !op->isDone(); ++frame) {
        _world.RunFrames(1);
        seen.push_back(op->progress());
        if (!op->isDone()) {
            EXPECT_TRUE(old);               // the loaded scene plays on meanwhile
            EXPECT_TRUE(Events().empty());  // and nothing of the new one wakes
        }
        _scenes->FinishBackgroundRead();
    }
    ASSERT_TRUE(op->isDone());
    ASSERT_FALSE(op->failed()) << op->error();
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    std::set<float> between;
    for (float p : seen)
        if (p > 0.0f && p < 1.0f) between.insert(p);
    EXPECT_GE(between.size(), 4u);

    EXPECT_FALSE(old);
    EXPECT_NE(_world.Find("Part 0/Part 11"), nullptr);
    EXPECT_NE(_world.Find("Crate Spot/Lid"), nullptr);
    EXPECT_EQ(_scenes->activeSceneName(), "many");
    EXPECT_EQ(std::count_if(Events().begin(), Events().end(),
                            [](const std::string& e) { return e.starts_with("create part"); }),
              12);
}

// Asks for a background load in its update and waits there until the files are read.
class AsksForALoad final : public Component {
public:
    SceneManager* scenes = nullptr;
    std::shared_ptr<const SceneLoadOperation> op;

protected:
    void Update() override {
        if (op || !scenes) return;
        op = scenes->LoadSceneAsync("Second");
        scenes->FinishBackgroundRead();
    }
};

// However fast the read, the build waits for the frame after the one that asked: a fixed-step
// run builds on the same frames whether the machine read the files in a millisecond or not.
TEST_F(SceneManagerTest, ABackgroundLoadBuildsFromTheFrameAfterItWasAskedFor) {
    ObjPtr<SceneObject> old = _world.Find("Old");
    AsksForALoad& asker = _world.CreateObject("Asker").AddComponent<AsksForALoad>();
    asker.scenes = _scenes;
    _world.RunFrames(1);
    // The asker goes with its scene: the operation is held here.
    const std::shared_ptr<const SceneLoadOperation> op = asker.op;
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone());
    EXPECT_LE(op->progress(), 0.5f) << "nothing built in the frame that asked";
    EXPECT_TRUE(old);
    _world.RunFrames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed()) << op->error();
    EXPECT_FALSE(old);
}

TEST_F(SceneManagerTest, AFailedLoadKeepsTheLoadedSceneAndSaysWhy) {
    ObjPtr<SceneObject> old = _world.Find("Old");
    const std::string typo =
        "scenes/broken.json: object 'Typo': component 'Recorder': field '_lable': unknown field";

    testing::internal::CaptureStderr();
    EXPECT_TRUE(_scenes->LoadScene("broken"));
    _world.RunFrames(1);
    EXPECT_NE(_scenes->lastError().find(typo), std::string::npos) << _scenes->lastError();
    auto op = _scenes->LoadSceneAsync(3);
    for (int frame = 0; frame < 5000 && !op->isDone(); ++frame) {
        _world.RunFrames(1);
        _scenes->FinishBackgroundRead();
    }
    EXPECT_FALSE(_scenes->LoadScene("nowhere"));
    EXPECT_FALSE(_scenes->LoadScene(9));
    EXPECT_TRUE(_scenes->LoadSceneAsync("nowhere")->failed());
    std::string err = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_NE(op->error().find(typo), std::string::npos) << op->error();
    EXPECT_NE(err.find(typo), std::string::npos) << err;
    EXPECT_NE(err.find("no scene named 'nowhere'"), std::string::npos) << err;
    EXPECT_NE(err.find("no scene with build index 9"), std::string::npos) << err;

    _world.RunFrames(1);
    EXPECT_TRUE(old);
    EXPECT_EQ(_scenes->activeSceneName(), "first");
    EXPECT_EQ(RecordersAlive(), 2);  // nothing of the broken scene is left
}

}  // namespace
