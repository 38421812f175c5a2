#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Core.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

// Records every lifecycle call as "<name>.<call>".
template <int Order>
class Recorder : public Component {
public:
    // Lower values run first: in the batched test -10 comes before 0 and 10, whatever order the
    // objects were made in.
    static constexpr int ExecutionOrder = Order;
    // Stays "?" until a test assigns it. On an active object outside a batch the component is
    // created and enabled inside AddComponent, so those two calls are logged as "?.Create" and
    // "?.OnEnable".
    std::string id = "?";
    int updates = 0;

protected:
    void Create() override { g_log.push_back(id + ".Create"); }
    void OnEnable() override { g_log.push_back(id + ".OnEnable"); }
    void Start() override { g_log.push_back(id + ".Start"); }
    void Update() override {
        ++updates;
        g_log.push_back(id + ".Update");
    }
    void OnDisable() override { g_log.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(id + ".OnDestroy"); }
};

using Early = Recorder<-10>;
using Normal = Recorder<0>;
using Late = Recorder<10>;

class LifecycleTest : public ::testing::Test {
protected:
    // A fixture's world is torn down after the test body and logs OnDisable and OnDestroy then, so
    // clearing has to happen here and not at the end of a body.
    void SetUp() override { g_log.clear(); }
    World world;
};

TEST_F(LifecycleTest, BatchedLoadRunsCreationsThenStartsInExecutionOrder) {
    {
        // A scene load builds everything in one batch.
        World::ActivationBatch batch(world);
        // Added in the reverse of their execution order, so a pass that followed insertion order
        // would fail. The batch also leaves time to set id before Create reads it.
        world.CreateObject("a").AddComponent<Late>().id = "late";
        world.CreateObject("b").AddComponent<Normal>().id = "normal";
        world.CreateObject("c").AddComponent<Early>().id = "early";
        EXPECT_TRUE(g_log.empty()) << "nothing wakes before the batch closes";
    }
    world.RunFrames(1);
    // Create and OnEnable run as a pair per component, while the first Start waits for all three
    // pairs and the first Update for all three starts.
    std::vector<std::string> expected = {
        "early.Create", "early.OnEnable", "normal.Create", "normal.OnEnable",
        "late.Create",  "late.OnEnable",  "early.Start",   "normal.Start",
        "late.Start",   "early.Update",   "normal.Update", "late.Update",
    };
    EXPECT_EQ(g_log, expected);
}

TEST_F(LifecycleTest, ObjectActivatedLaterGetsCreationAndStartThen) {
    SceneObject& o = world.CreateObject("later");
    // Deactivated before the component is added, so AddComponent wakes nothing and id is in place
    // when Create runs.
    o.SetActive(false);
    auto& r = o.AddComponent<Normal>();
    r.id = "r";
    world.RunFrames(3);
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(r.created());

    o.SetActive(true);
    // Create and OnEnable run inside SetActive itself; Start waits for the next frame, just ahead
    // of the first Update.
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Create", "r.OnEnable"}));
    world.RunFrames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Create", "r.OnEnable", "r.Start", "r.Update"}));
}

TEST_F(LifecycleTest, EnableCallsOncePerChangeOfActiveInHierarchy) {
    SceneObject& parent = world.CreateObject("parent");
    SceneObject& child = world.CreateObject("child", &parent.transform());
    child.AddComponent<Normal>().id = "c";
    // Drops the "?" entries logged when the component was added to an active child.
    g_log.clear();

    child.SetActive(false);
    parent.SetActive(false);  // child already inactive: no second disable
    child.SetActive(true);    // still inactive through its parent: no enable
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.OnDisable"}));
    // The child's own flag is already true again, so the parent's flag is the last thing that kept
    // it inactive.
    parent.SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
    EXPECT_TRUE(child.activeInHierarchy());

    // The enabled flag alone toggles the calls too; an inactive object gets no update.
    auto* comp = child.GetComponent<Normal>();
    comp->SetEnabled(false);
    comp->SetEnabled(false);
    world.RunFrames(1);
    // No frame ran before the disable, so zero shows that the frame above skipped the component.
    EXPECT_EQ(comp->updates, 0);
    EXPECT_EQ(g_log.back(), "c.OnDisable");
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    SceneObject& o = world.CreateObject("doomed");
    SceneObject& child = world.CreateObject("child", &o.transform());
    auto& r = o.AddComponent<Normal>();
    r.id = "r";
    // The checks after the destroy must go through handles, which turn false once their target is
    // gone; o, child and r would dangle by then.
    ObjPtr<SceneObject> handle(o);
    ObjPtr<SceneObject> childHandle(child);
    ObjPtr<Normal> compHandle(r);
    world.RunFrames(1);

    world.Destroy(o);
    EXPECT_TRUE(handle);
    EXPECT_EQ(handle->name(), "doomed");
    EXPECT_TRUE(o.destroyPending());
    world.RunFrames(1);  // still updated in the frame of the call
    EXPECT_FALSE(handle);
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(compHandle);
    // One update comes from the frame before Destroy and one from the frame in which the request
    // was pending.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "r.Update"), 2);
    EXPECT_EQ(g_log.back(), "r.OnDestroy");
}

// Removes its own object at its creation step, as a duplicate of a one-per-scene component does.
struct SelfRemover : Component {
    // The parent is active in the test below, so this runs inside AddComponent and the destroy is
    // already pending when the child is made.
    void Create() override { world().Destroy(sceneObject()); }
    void Start() override { g_log.push_back("remover.Start"); }
};

TEST_F(LifecycleTest, ObjectDestroyedAtItsCreationStepNeverStarts) {
    SceneObject& parent = world.CreateObject("parent");
    parent.AddComponent<SelfRemover>();
    SceneObject& child = world.CreateObject("child", &parent.transform());
    child.SetActive(false);
    auto& r = child.AddComponent<Normal>();
    r.id = "child";
    child.SetActive(true);
    ObjPtr<SceneObject> handle(parent);
    world.Step(1.0f / 60.0f);  // starts run before the end-of-frame destroy
    EXPECT_FALSE(handle);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "remover.Start"), 0);
    // The child is never destroyed directly but goes with its parent. It was activated, so one
    // OnDestroy is due, yet the pending destroy above it keeps Start from running.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "child.Start"), 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "child.OnDestroy"), 1);
}

TEST_F(LifecycleTest, DestroyedComponentDisablesThenDestroysOnce) {
    SceneObject& o = world.CreateObject("o");
    auto& r = o.AddComponent<Normal>();
    r.id = "r";
    ObjPtr<Normal> h(r);
    // Three requests reach r before the frame ends, two direct and one through its owner, and they
    // must collapse into one pair of calls.
    world.Destroy(r);
    world.Destroy(r);
    world.Destroy(o);
    world.RunFrames(1);
    EXPECT_FALSE(h);
    int disables = 0, destroys = 0;
    for (auto& s : g_log) {
        disables += s == "r.OnDisable";
        destroys += s == "r.OnDestroy";
    }
    EXPECT_EQ(disables, 1);
    EXPECT_EQ(destroys, 1);
}

TEST_F(LifecycleTest, WorldTeardownDisablesAndDestroysEverything) {
    {
        // Lives only in this scope: its destructor makes the calls compared below, with no Destroy
        // and no further frame.
        World inner;
        inner.CreateObject("x").AddComponent<Normal>().id = "x";
        inner.RunFrames(1);
        g_log.clear();
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"x.OnDisable", "x.OnDestroy"}));
    EXPECT_EQ(&World::Current(), &world);
}

}  // namespace

namespace {

// Answers no per-frame call of its own: it still wakes, starts, sleeps and goes like any other.
class Quiet : public Component {
protected:
    void Create() override { g_log.push_back("quiet.Create"); }
    void OnEnable() override { g_log.push_back("quiet.OnEnable"); }
    void Start() override { g_log.push_back("quiet.Start"); }
    void OnDisable() override { g_log.push_back("quiet.OnDisable"); }
    void OnDestroy() override { g_log.push_back("quiet.OnDestroy"); }
};

// Updates through the base it derives from, and adds a late update of its own.
class LateAfterNormal final : public Normal {
protected:
    void LateUpdate() override { g_log.push_back(id + ".LateUpdate"); }
};

}  // namespace

TEST_F(LifecycleTest, ATypeWithoutFrameCallsStillStartsSleepsAndIsDestroyed) {
    EXPECT_EQ(TypeInfoOf<Quiet>().calls, 0u);
    EXPECT_EQ(TypeInfoOf<LateAfterNormal>().calls, unsigned{CallUpdate | CallLateUpdate});
    SceneObject* quiet = nullptr;
    {
        World::ActivationBatch batch(world);
        quiet = &world.CreateObject("quiet");
        quiet->AddComponent<Quiet>();
        world.CreateObject("both").AddComponent<LateAfterNormal>().id = "both";
    }
    SceneObject& o = *quiet;
    world.RunFrames(2);
    o.SetActive(false);
    o.SetActive(true);
    world.RunFrames(1);
    world.Destroy(o);
    world.RunFrames(1);
    const std::vector<std::string> expected = {
        "quiet.Create",    "quiet.OnEnable",  "both.Create",     "both.OnEnable",
        "quiet.Start",     "both.Start",      "both.Update",     "both.LateUpdate",
        "both.Update",     "both.LateUpdate", "quiet.OnDisable", "quiet.OnEnable",
        "both.Update",     "both.LateUpdate", "both.Update",     "both.LateUpdate",
        "quiet.OnDisable", "quiet.OnDestroy",
    };
    EXPECT_EQ(g_log, expected);
}
