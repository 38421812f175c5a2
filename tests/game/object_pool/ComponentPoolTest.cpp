#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/object_pool/ComponentPool.h"
#include "game/object_pool/ObjectPool.h"
#include "tests/LogCapture.h"

using namespace engine;
using namespace game;

namespace {

// Records the order in which its lifecycle moments and pool hooks run.
struct Pooled : PoolObject {
    // Clones take this pointer over from the template, so a test sets it on the prototype before
    // the first Get. While it is null, nothing is recorded.
    std::vector<std::string>* journal = nullptr;
    // Starts at a value no test places an object at, so a missing OnEnable shows up as a mismatch.
    Vec3 positionWhenEnabled{-1.0f};
    void OnEnable() override {
        positionWhenEnabled = transform().position();
        if (journal) journal->push_back("enable");
    }

protected:
    void OnObjectDisable() override {
        if (journal) journal->push_back("objectDisable");
    }
};

struct Plain : Component {};

struct PoolFixture : ::testing::Test {
    std::vector<std::string> journal;  // outlives the world, whose teardown still disables
    int releases[2] = {0, 0};          // likewise, for release callbacks bound in a test
    World world;
    SceneObject& templ = world.CreateObject("Crate");
    Pooled& prototype = templ.AddComponent<Pooled>();
    PoolFixture() { templ.transform().SetPosition({1, 2, 3}); }
};

TEST_F(PoolFixture, GetOnAnEmptyPoolClonesWithTheFlagsTheSurviveMarkAndTheReleaseCallback) {
    auto& pool = ComponentPool<Pooled>::Get(&prototype, HideFlags(3), true);
    Pooled* item = pool.Get();
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item, &prototype);
    EXPECT_TRUE(item->sceneObject().activeInHierarchy());
    EXPECT_EQ(item->sceneObject().hideFlags(), HideFlags(3));
    EXPECT_TRUE(item->sceneObject().surviveSceneLoads());
    EXPECT_EQ(item->transform().parent(), nullptr);
    EXPECT_EQ(item->transform().position(), Vec3(1, 2, 3));

    // The release callback is bound: Put hands it back.
    item->Put();
    EXPECT_FALSE(item->sceneObject().activeSelf());
    EXPECT_EQ(pool.FreeCount(), 1);
    // The same pointer coming back proves the instance was reused, not cloned again.
    EXPECT_EQ(pool.Get(), item);
}

TEST_F(PoolFixture, TheSameTemplateSharesOnePoolAndLaterSettingsAreIgnored) {
    auto& first = ComponentPool<Pooled>::Get(&prototype, 2);
    auto& second = ComponentPool<Pooled>::Get(&prototype, 5, HideFlags(3), true);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.FreeCount(), 2);
    // Two lookups leave one entry, so the second found the existing pool. The count covers the
    // whole registry for this element type, so a pool left over from elsewhere would also break
    // it.
    EXPECT_EQ(ComponentPool<Pooled>::PoolsPool().size(), 1u);
    // Neither the flags nor the survive mark of the second lookup apply.
    first.Get();
    // These two calls use up the fill of 2, so the third Get has to clone. Only such a clone would
    // carry the flags and the mark, which makes it the one worth checking.
    first.Get();
    Pooled* made = first.Get();
    EXPECT_EQ(made->sceneObject().hideFlags(), HideFlags::None);
    EXPECT_FALSE(made->sceneObject().surviveSceneLoads());

    SceneObject& other = world.CreateObject("Other");
    EXPECT_NE(&ComponentPool<Pooled>::Get(&other.AddComponent<Pooled>()), &first);
}

TEST_F(PoolFixture, GetReturnsTheLastInstancePutBackAtItsOldPlaceBeforePlacingIt) {
    auto& pool = ComponentPool<Pooled>::Get(&prototype);
    SceneObject& holder = world.CreateObject("Holder");
    holder.transform().SetPosition({10, 0, 0});
    Pooled* a = pool.Get();
    Pooled* b = pool.Get();
    // With false the local values are kept, and the local x of 1 under a holder at 10 gives world
    // x 11. Put must detach the instance without moving it, so 11 is expected again afterwards.
    a->transform().SetParent(&holder.transform(), false);
    a->transform().SetLocalPosition({1, 0, 0});
    pool.Put(a);
    pool.Put(b);
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(a->transform().position(), Vec3(11, 0, 0));

    // The pool works last in, first out: b was put back after a, so b comes out first and a
    // second.
    EXPECT_EQ(pool.Get(Vec3(0, 5, 0)), b);
    Pooled* again = pool.Get(holder.transform());
    ASSERT_EQ(again, a);
    EXPECT_EQ(a->positionWhenEnabled, Vec3(11, 0, 0));  // enabled before it was placed
    // Getting with a transform makes the instance its child at local zero, replacing the place it
    // had kept since Put.
    EXPECT_EQ(a->transform().parent(), &holder.transform());
    EXPECT_EQ(a->transform().localPosition(), Vec3(0, 0, 0));
}

TEST_F(PoolFixture, PoolObjectPutRunsTheNestedReleaseOnceAndInOrder) {
    prototype.journal = &journal;
    auto& pool = ComponentPool<Pooled>::Get(&prototype);
    SceneObject& holder = world.CreateObject("Holder");
    Pooled* item = pool.Get(holder.transform());
    item->transform().SetLocalPosition({0, 1, 0});
    // Drops the "enable" entry written when the instance was taken out, so that only the release
    // is compared.
    journal.clear();

    item->Put();
    EXPECT_EQ(journal, (std::vector<std::string>{"objectDisable"}));
    EXPECT_FALSE(item->sceneObject().activeSelf());
    EXPECT_EQ(item->transform().parent(), nullptr);
    EXPECT_EQ(item->transform().position(), Vec3(0, 1, 0));
    EXPECT_EQ(pool.FreeCount(), 1);  // the release from the disable step pushed nothing

    // Disabling the component alone also gives it back; deactivating the object does not.
    Pooled* out = pool.Get();
    // The free count goes from 1 to 0 with the Get above and back to 1 here, because switching off
    // the component runs the release. In the second half the Get takes it to 0 again and
    // SetActive(false) leaves it there.
    out->SetEnabled(false);
    EXPECT_EQ(pool.FreeCount(), 1);
    EXPECT_FALSE(out->sceneObject().activeSelf());
    Pooled* other = pool.Get();
    other->sceneObject().SetActive(false);
    EXPECT_EQ(pool.FreeCount(), 0);
}

TEST_F(PoolFixture, FillPoolsPlainClonesOfAnActiveTemplateOnly) {
    auto& pool = ComponentPool<Pooled>::Get(&prototype, 3, HideFlags(3), true);
    EXPECT_EQ(pool.FreeCount(), 3);
    // Taken from the fill, so it has neither the flags nor the mark passed to the lookup, although
    // this was the pool's first lookup.
    Pooled* filled = pool.Get();
    EXPECT_EQ(filled->sceneObject().hideFlags(), HideFlags::None);
    EXPECT_FALSE(filled->sceneObject().surviveSceneLoads());
    filled->Put();  // no release callback: stays where it is
    EXPECT_TRUE(filled->sceneObject().activeSelf());
    // The pool's own Put needs no callback, so it takes the instance that its own Put left active,
    // and the count goes from 2 back to 3.
    pool.Put(filled);
    EXPECT_EQ(pool.FreeCount(), 3);
    pool.Put(filled);  // already inactive: ignored
    EXPECT_EQ(pool.FreeCount(), 3);

    SceneObject& sleeping = world.CreateObject("Sleeping");
    sleeping.SetActive(false);
    // Three instances are asked for, yet the pool stays empty because the template is inactive.
    auto& inactivePool = ComponentPool<Pooled>::Get(&sleeping.AddComponent<Pooled>(), 3);
    EXPECT_EQ(inactivePool.FreeCount(), 0);
}

TEST_F(PoolFixture, GetSkipsInstancesDestroyedWhileWaiting) {
    auto& pool = ComponentPool<Pooled>::Get(&prototype, 2);
    Pooled* keep = pool.Get();
    Pooled* gone = pool.Get();
    pool.Put(keep);
    // Put back last, so it lies on top and the next Get meets it before keep.
    pool.Put(gone);
    Destroy(gone->sceneObject());
    EXPECT_EQ(pool.Get(), keep);  // pending destruction counts as gone
    pool.Put(keep);
    // Running a frame carries out the pending destruction, so the second half covers an instance
    // that is really gone and not just marked.
    world.RunFrames(1);
    EXPECT_EQ(pool.Get(), keep);
    // With keep handed out and the other destroyed, nothing is left to reuse and Get has to clone.
    Pooled* fresh = pool.Get();
    EXPECT_NE(fresh, nullptr);
    EXPECT_NE(fresh, keep);
}

// Instances that went with their scene while they waited are not kept: the next fill (a new
// scene's set-up) or a put that would grow the list drops them, and they never count as free.
TEST_F(PoolFixture, InstancesDestroyedWhileWaitingAreDroppedFromTheList) {
    auto& pool = ComponentPool<Pooled>::Get(&prototype, 3);
    std::vector<Pooled*> free;
    for (int i = 0; i < 3; ++i)
        free.push_back(pool.Get());
    for (Pooled* p : free)
        pool.Put(p);
    Destroy(free[0]->sceneObject());
    Destroy(free[1]->sceneObject());
    world.RunFrames(1);
    EXPECT_EQ(pool.FreeCount(), 1) << "destroyed instances are not free";
    pool.Fill(2);
    EXPECT_EQ(pool.FreeCount(), 3);
    EXPECT_EQ(pool.HeldCount(), 3u) << "the destroyed entries went";
}

// A scene's pool whose template went with its scene is never asked for again; the next scene's
// lookup clears its list all the same.
TEST_F(PoolFixture, ALookupClearsTheDestroyedEntriesOfEveryPool) {
    SceneObject& oldTempl = world.CreateObject("OldCrate");
    auto& old = ComponentPool<Pooled>::Get(&oldTempl.AddComponent<Pooled>(), 4);
    ASSERT_EQ(old.HeldCount(), 4u);
    Destroy(oldTempl);
    std::vector<Pooled*> clones;
    world.FindObjectsOfType(clones, true);
    for (Pooled* p : clones)
        if (p->sceneObject().name() != "Crate") Destroy(p->sceneObject());
    world.RunFrames(1);

    ComponentPool<Pooled>::Get(&prototype);
    EXPECT_EQ(old.HeldCount(), 0u);
}

TEST_F(PoolFixture, SceneObjectTemplatesPoolTransformsOrTheElementOnTheClone) {
    auto& transforms = ComponentPool<Transform>::Get(&templ, 1);
    Transform* t = transforms.Get();
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, &templ.transform());
    // The pool's element is the Transform, but the whole object is cloned, so its other components
    // come along.
    EXPECT_NE(t->sceneObject().GetComponent<Pooled>(), nullptr);

    // Another element type takes the clone's own component of that type.
    Pooled* p = ComponentPool<Pooled>::Get(&templ).Get();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, &prototype);

    // A clone without the element type is not handed out.
    LogCapture log;
    // The template has no Plain, so Get returns null and logs one line; callers have to be ready
    // for a null result.
    EXPECT_EQ(ComponentPool<Plain>::Get(&templ).Get(), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("carries no such component"), std::string::npos);
}

TEST_F(PoolFixture, ASecondInitializeIsRefusedAndKeepsTheFirstCallback) {
    LogCapture log;
    int& first = releases[0];
    int& second = releases[1];
    prototype.Initialize([&first](PoolObject&) { ++first; });
    prototype.Initialize([&second](PoolObject&) { ++second; });
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"[error] Attempt to Reinitialize Initialized Object"}));
    prototype.Put();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

struct Bag {
    int uses = 0;
};

TEST(ObjectPoolTest, FillMakesDistinctObjectsAndGetMakesDefaultOnes) {
    auto templ = std::make_shared<Bag>();
    // A value other than the default, so a copied template could be told from a default-made
    // object.
    templ->uses = 7;
    auto& pool = ObjectPool<Bag>::Get(templ, 5);
    EXPECT_EQ(&ObjectPool<Bag>::Get(templ), &pool);
    std::vector<std::shared_ptr<Bag>> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(pool.Get());
    for (size_t i = 0; i < got.size(); ++i)
        for (size_t j = i + 1; j < got.size(); ++j)
            EXPECT_NE(got[i], got[j]);
    // The loop above took all five filled objects, so this one is newly made: its uses is 0 and
    // not the template's 7.
    auto made = pool.Get();
    EXPECT_NE(made, templ);
    EXPECT_EQ(made->uses, 0);
    pool.Put(made);
    pool.Put(made);  // no check against pushing twice
    // The pool was empty, so the count of 2 is the same pointer held twice, and two later Gets
    // would share one object.
    EXPECT_EQ(pool.FreeCount(), 2);
}

}  // namespace
