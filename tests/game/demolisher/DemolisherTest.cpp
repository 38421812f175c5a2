#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/motion/ParticleSystem.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/StackController.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeMenu.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;
using game::test::SetField;

namespace {

// The base values for the sums in the tests below. A test that needs another value changes its own
// copy, since each call makes a new object.
std::shared_ptr<DemolisherStartParams> StartParams() {
    auto p = std::make_shared<DemolisherStartParams>();
    p->StartSpeed = 6.0f;
    p->StartDamage = 10.0f;
    p->StartMaxStack = 7;
    p->BodyRotateTime = 0.5f;
    return p;
}

// Speed and damage both use 1.5 but apply it differently: speed adds it (6 to 7.5), damage
// multiplies by it (10 to 15). The body step is subtracted, because a shorter rotate time is the
// better one.
std::shared_ptr<UpgradesSetting> Upgrades() {
    auto u = std::make_shared<UpgradesSetting>();
    u->SpeedIncreasePerLevel = 1.5f;
    u->DamageIncreasePerLevel = 1.5f;
    u->StackIncreasePerLevel = 3;
    u->BodyIncreasePerLevel = 0.1f;
    return u;
}

// A vehicle scene: tuning, the interface with its upgrade menu, a game manager and the vehicle
// with six tier models per upgrade and a cargo controller on a child. Built in one batch with
// the vehicle first, so only the execution orders put the registrations before its creation.
struct VehicleScene {
    VehicleScene(World& world, std::shared_ptr<DemolisherStartParams> start = StartParams(),
                 std::shared_ptr<UpgradesSetting> upgrades = Upgrades()) {
        World::ActivationBatch batch(world);
        SceneObject& vehicle = world.CreateObject("Demolisher");
        demolisher = &vehicle.AddComponent<Demolisher>();
        cargo = &world.CreateObject("Cargo", &vehicle.transform()).AddComponent<StackController>();
        effect =
            &world.CreateObject("UpgradeVFX", &vehicle.transform()).AddComponent<ParticleSystem>();
        SetField(*demolisher, "_upgradeVFX", &effect->sceneObject());
        for (const char* list : {"_speeds", "_balls", "_bodies"}) {
            std::vector<SceneObject*> models;
            for (int level = 0; level <= 5; ++level) {
                SceneObject& m = world.CreateObject(std::string(list) + std::to_string(level),
                                                    &vehicle.transform());
                m.SetActive(false);
                models.push_back(&m);
            }
            tiers[list] = models;
            SetField(*demolisher, list, models);
        }

        SceneObject& gmObject = world.CreateObject("GameManager");
        gmObject.AddComponent<GameManager>().Demolisher = demolisher;

        SceneObject& ui = world.CreateObject("UI");
        ui.AddComponent<UIManager>();
        menu = &world.CreateObject("UpgradeMenu", &ui.transform()).AddComponent<UpgradeMenu>();

        DataStorage& storage = world.CreateObject("DataStorage").AddComponent<DataStorage>();
        storage.DemolisherStartParams = std::move(start);
        storage.UpgradesSetting = std::move(upgrades);
    }

    // Index of the only active tier model of a list, -1 when none or several are active.
    int ShownTier(const std::string& list) {
        int shown = -1;
        for (size_t i = 0; i < tiers[list].size(); ++i) {
            if (!tiers[list][i]->activeSelf()) continue;
            // A second active model gives -1, so a tier left on after an upgrade fails the
            // comparison instead of passing as the lower one.
            if (shown != -1) return -1;
            shown = static_cast<int>(i);
        }
        return shown;
    }

    float Stat(DemolisherDataType t) const { return demolisher->GetDemolisherData(t); }

    // The world owns all of these; the pointers hold only as long as it lives.
    Demolisher* demolisher = nullptr;
    StackController* cargo = nullptr;
    ParticleSystem* effect = nullptr;
    UpgradeMenu* menu = nullptr;
    // Keyed by the name of the vehicle's field that holds the same models, in level order from 0
    // to 5.
    std::map<std::string, std::vector<SceneObject*>> tiers;
};

class DemolisherTest : public ::testing::Test, protected game::test::ContentWorld {};

TEST_F(DemolisherTest, FirstRunUsesTheStartParamsAndShowsTierZero) {
    VehicleScene scene(world);
    world.RunFrames(1);
    EXPECT_FLOAT_EQ(scene.Stat(DemolisherDataType::Speed), 6.0f);
    EXPECT_FLOAT_EQ(scene.Stat(DemolisherDataType::Damage), 10.0f);
    EXPECT_FLOAT_EQ(scene.Stat(DemolisherDataType::MaxStack), 7.0f);
    EXPECT_FLOAT_EQ(scene.Stat(DemolisherDataType::BodyRotateTime), 0.5f);
    EXPECT_FLOAT_EQ(scene.Stat(static_cast<DemolisherDataType>(9)), 0.0f);
    for (const char* list : {"_speeds", "_balls", "_bodies"})
        EXPECT_EQ(scene.ShownTier(list), 0) << list;
    EXPECT_EQ(scene.cargo->stackSize(), 7) << "the cargo is sized at the vehicle's scene start";
    EXPECT_FALSE(save.store().HasKey(StoreKeys::Speed)) << "loading writes nothing";
}

TEST_F(DemolisherTest, StoredStatsWinOverChangedStartParamsAndStoredLevelsPickTheTiers) {
    // Bought under one tuning, played under another: the stored stats are used as they are,
    // whether the start parameters went up or down since.
    const struct {
        const char* name;
        float startSpeed, speedStep;
    } tunings[] = {{"raised", 100.0f, 1.5f}, {"lowered", 2.0f, 0.5f}};
    for (const auto& t : tunings) {
        SCOPED_TRACE(t.name);
        World world;
        save.store().SetFloat(StoreKeys::Speed, 9.0f);
        save.store().SetFloat(StoreKeys::BodySpeed, 0.25f);
        save.store().SetInt(StoreKeys::MaxStack, 13);
        save.store().SetInt(StoreKeys::SpeedLevel, 2);
        save.store().SetInt(StoreKeys::DamageLevel, 4);
        save.store().SetInt(StoreKeys::BodySpeedLevel, 1);
        auto start = StartParams();
        start->StartSpeed = t.startSpeed;
        start->BodyRotateTime = 0.9f;
        auto upgrades = Upgrades();
        upgrades->SpeedIncreasePerLevel = t.speedStep;
        VehicleScene scene(world, start, upgrades);
        world.RunFrames(1);
        EXPECT_FLOAT_EQ(scene.Stat(DemolisherDataType::Speed), 9.0f);
        EXPECT_FLOAT_EQ(scene.Stat(DemolisherDataType::BodyRotateTime), 0.25f);
        EXPECT_FLOAT_EQ(scene.Stat(DemolisherDataType::MaxStack), 13.0f);
        EXPECT_EQ(scene.ShownTier("_speeds"), 2);
        EXPECT_EQ(scene.ShownTier("_balls"), 4);
        EXPECT_EQ(scene.ShownTier("_bodies"), 1);
    }
}

TEST_F(DemolisherTest, UpgradesChangeStoreAndShowTheirStatStepByStep) {
    VehicleScene scene(world);
    world.RunFrames(1);
    struct Step {
        const char* upgrade;
        DemolisherDataType stat;
        std::string_view key;
        float expected;
    };
    // The values build on each other, so the order of the rows matters: speed 6 + 1.5 = 7.5, then
    // 9; damage 10 x 1.5 = 15, then 22.5; rotate time 0.5 - 0.1 = 0.4, then 0.3; stack 7 + 3 = 10.
    const Step steps[] = {
        {"speed", DemolisherDataType::Speed, StoreKeys::Speed, 7.5f},
        {"speed", DemolisherDataType::Speed, StoreKeys::Speed, 9.0f},
        {"ball", DemolisherDataType::Damage, StoreKeys::Damage, 15.0f},  // a factor
        {"ball", DemolisherDataType::Damage, StoreKeys::Damage, 22.5f},
        {"body", DemolisherDataType::BodyRotateTime, StoreKeys::BodySpeed, 0.4f},
        {"body", DemolisherDataType::BodyRotateTime, StoreKeys::BodySpeed, 0.3f},
        {"stack", DemolisherDataType::MaxStack, StoreKeys::MaxStack, 10.0f},
    };
    std::map<std::string, int> levels;
    for (const Step& s : steps) {
        const std::string name = s.upgrade;
        // A name not yet in the map starts at 0, so the first raise of each upgrade passes level 1
        // and the second passes 2.
        const int level = ++levels[name];
        if (name == "speed") scene.menu->OnSpeedUpgradeEvent.Raise(level);
        if (name == "ball") scene.menu->OnBallUpgradeEvent.Raise(level);
        if (name == "body") scene.menu->OnBodyUpgradeEvent.Raise(level);
        if (name == "stack") scene.menu->OnStackUpgradeEvent.Raise();
        EXPECT_FLOAT_EQ(scene.Stat(s.stat), s.expected) << name << " " << level;
        // The stack size is stored as an integer and the other stats as floats, so each must be
        // read back with the matching getter.
        const float stored = s.stat == DemolisherDataType::MaxStack
                                 ? static_cast<float>(save.store().GetInt(s.key))
                                 : save.store().GetFloat(s.key);
        EXPECT_FLOAT_EQ(stored, s.expected) << name << " " << level;
    }
    // Speed, ball and body were each raised twice, so the last level sent, 2, is the tier shown.
    EXPECT_EQ(scene.ShownTier("_speeds"), 2);
    EXPECT_EQ(scene.ShownTier("_balls"), 2);
    EXPECT_EQ(scene.ShownTier("_bodies"), 2);
    EXPECT_EQ(scene.cargo->stackSize(), 10) << "the stack upgrade resized the cargo at once";
    EXPECT_EQ(scene.effect->playCount(), 7) << "every upgrade plays the effect once";
    EXPECT_FALSE(save.store().HasKey(StoreKeys::SpeedLevel)) << "levels are the menu's to store";
}

}  // namespace
