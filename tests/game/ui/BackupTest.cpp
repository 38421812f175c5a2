#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "game/ui/Backup.h"
#include "tests/game/ContentWorld.h"

using engine::SceneObject;

namespace {

const char* const Pages[] = {"_attackUpgradesViev", "_defenceUpgradesViev", "_carUpgradesViev"};
const char* const Looks[] = {"_attackButtonActive",  "_attackButtonUnactive",
                             "_defenceButtonActive", "_defenceButtonUnactive",
                             "_carButtonActive",     "_carButtonUnactive"};

// The tabbed panel with its three pages and six tab looks, all showing as the scene left them.
class BackupTest : public ::testing::Test, protected game::test::ContentWorld {
protected:
    BackupTest() {
        // The batch lives until the constructor returns, so the panel and its nine fields are set
        // up within it.
        engine::World::ActivationBatch batch(world);
        SceneObject& root = world.CreateObject("Backup");
        panel = &root.AddComponent<game::Backup>();
        for (const char* field : Pages)
            Add(root, field);
        for (const char* field : Looks)
            Add(root, field);
    }

    // The one string names the object, keys the map and picks the panel field, so it must match
    // the field's spelling.
    void Add(SceneObject& root, const char* field) {
        SceneObject& o = world.CreateObject(field, &root.transform());
        objects[field] = &o;
        game::test::SetField(*panel, field, &o);
    }

    // The fields whose objects are active.
    std::set<std::string> Shown() const {
        std::set<std::string> shown;
        for (const auto& [field, object] : objects)
            if (object->activeSelf()) shown.insert(field);
        return shown;
    }

    game::Backup* panel = nullptr;
    std::map<std::string, SceneObject*> objects;
};

TEST_F(BackupTest, ATabShowsItsPageItsSelectedLookAndTheOtherTabsUnselected) {
    world.RunFrames(1);
    const struct {
        const char* tab;
        std::set<std::string> shown;
    } cases[] = {
        {"ATTACK",
         {"_attackUpgradesViev", "_attackButtonActive", "_defenceButtonUnactive",
          "_carButtonUnactive"}},
        {"DEFENCE",
         {"_defenceUpgradesViev", "_defenceButtonActive", "_attackButtonUnactive",
          "_carButtonUnactive"}},
        {"CAR",
         {"_carUpgradesViev", "_carButtonActive", "_attackButtonUnactive",
          "_defenceButtonUnactive"}},
        {"CAR",
         {"_carUpgradesViev", "_carButtonActive", "_attackButtonUnactive",
          "_defenceButtonUnactive"}},  // the tab already shown stays as it is
        {"attack", {}},                // names are case-sensitive
        {"", {}},
    };
    // The cases share one panel and run in order: "attack" follows CAR, so its empty set means an
    // unknown name switches off what was showing.
    for (const auto& c : cases) {
        panel->ChangeUpgradeMenu(c.tab);
        EXPECT_EQ(Shown(), c.shown) << '"' << c.tab << '"';
    }
}

TEST_F(BackupTest, TabButtonsReachThePanelThroughTheRegistry) {
    world.RunFrames(1);
    engine::ButtonBinding car;
    car.argKind = engine::ButtonBinding::ArgKind::String;
    car.stringArg = "CAR";
    ASSERT_TRUE(engine::InvokeOperation(*panel, "ChangeUpgradeMenu", &car));
    EXPECT_TRUE(objects["_carUpgradesViev"]->activeSelf());
    EXPECT_FALSE(objects["_attackUpgradesViev"]->activeSelf());
    EXPECT_TRUE(engine::InvokeOperation(*panel, "SaveUIData", nullptr));
    EXPECT_EQ(Shown().size(), 4u) << "saving changes nothing";
}

}  // namespace
