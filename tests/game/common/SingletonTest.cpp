#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "game/common/Singleton.h"
#include "tests/LogCapture.h"

using namespace engine;

namespace singleton_test {

struct Counter : game::Singleton<Counter> {
    int inits = 0;
    // Reads the flag without calling Instance(), which would search the world and could register
    // something.
    static bool Registered() { return Initialized; }
    static void Register(Counter* c) { SetInstance(c); }

protected:
    void Init() override {
        // The base step runs first, then the call is counted.
        Singleton::Init();
        ++inits;
    }
};

// Reads the singleton in its creation step, which runs before the counter's.
struct EarlyReader : Component {
    // The lower order puts this creation step before the counter's, even when the counter was
    // added first.
    static constexpr int ExecutionOrder = -100;
    Counter* seen = nullptr;
    bool seenCreated = true;
    void Create() override {
        seen = Counter::Instance();
        seenCreated = seen && seen->created();
    }
};

struct AutoThing : game::SingletonAuto<AutoThing> {
    int inits = 0;

protected:
    void Init() override {
        SingletonAuto::Init();
        ++inits;
    }
};

}  // namespace singleton_test

using namespace singleton_test;

TEST(SingletonTest, ASecondInstanceWarnsAndRemovesOnlyItself) {
    World world;
    LogCapture log;
    SceneObject& a = world.CreateObject("A");
    SceneObject& b = world.CreateObject("B");
    {
        // Both components wake together when this scope closes, so the outcome is checked after
        // the batch, not inside it.
        World::ActivationBatch batch(world);
        a.AddComponent<Counter>();
        b.AddComponent<Counter>();
    }
    Counter* first = a.GetComponent<Counter>();
    EXPECT_EQ(Counter::Instance(), first);
    EXPECT_EQ(first->inits, 1);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"[warning] Trying to instantiate second instance of "
                                        "singleton_test::Counter"}));
    // The rejected component is gone once a frame has run.
    world.RunFrames(1);
    EXPECT_EQ(b.GetComponent<Counter>(), nullptr);
    EXPECT_TRUE(b.activeSelf());  // the object stays
    EXPECT_EQ(Counter::Instance(), first);
    EXPECT_EQ(first->inits, 1);
}

TEST(SingletonTest, ALookupBeforeTheCreationStepRegistersAndInitialisesOnce) {
    World world;
    SceneObject& o = world.CreateObject("Scene");
    EarlyReader* reader;
    {
        World::ActivationBatch batch(world);
        o.AddComponent<Counter>();
        reader = &o.AddComponent<EarlyReader>();
    }
    Counter* counter = o.GetComponent<Counter>();
    EXPECT_EQ(reader->seen, counter);
    // The lookup found the counter before its own creation step. The single Init below shows that
    // the later step did not initialise it again.
    EXPECT_FALSE(reader->seenCreated);
    EXPECT_EQ(counter->inits, 1);
    EXPECT_EQ(Counter::Instance(), counter);
}

TEST(SingletonTest, DestroyingTheInstanceUnregistersItAndTheNextReadSearchesAgain) {
    World world;
    Counter& first = world.CreateObject("A").AddComponent<Counter>();
    EXPECT_EQ(Counter::Instance(), &first);
    Destroy(first.sceneObject());
    world.RunFrames(1);
    // Checked before Instance() is called, because that call starts a new search.
    EXPECT_FALSE(Counter::Registered());
    EXPECT_EQ(Counter::Instance(), nullptr);

    SceneObject& later = world.CreateObject("B");
    later.SetActive(false);
    Counter& second = later.AddComponent<Counter>();
    EXPECT_EQ(Counter::Instance(), nullptr);  // inactive components are not found
    // Once active, the component can be found or can register itself, and either way Init has run
    // once.
    later.SetActive(true);
    EXPECT_EQ(Counter::Instance(), &second);
    EXPECT_EQ(second.inits, 1);

    // Registering an object again does not initialise it again.
    Counter::Register(nullptr);
    // Passing null first empties the registration, so this call registers the object afresh, yet
    // the count stays at 1.
    Counter::Register(&second);
    EXPECT_EQ(second.inits, 1);
}

TEST(SingletonTest, AutoSingletonMakesItsOwnSurvivingObject) {
    World world;
    // The world holds no such object yet, so this read creates it. The later read returns the same
    // one, and the search finds just one.
    AutoThing* thing = AutoThing::Instance();
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->sceneObject().name(), "AutoThing");
    EXPECT_TRUE(thing->sceneObject().surviveSceneLoads());
    EXPECT_EQ(thing->inits, 1);
    EXPECT_EQ(AutoThing::Instance(), thing);
    std::vector<AutoThing*> all;
    world.FindObjectsOfType(all, true);
    EXPECT_EQ(all.size(), 1u);
}
