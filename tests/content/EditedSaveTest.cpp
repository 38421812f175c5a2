// Saves edited by hand (or by a cheat tool) on the game's real content: each edited value is
// read as a sound one, and play goes on: the vehicle drives, the island can be completed and the
// shop sells at a price above nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "engine/view/Input.h"
#include "engine/view/UI.h"
#include "game/buildings/BuildPart.h"
#include "game/buildings/SuperBuilding.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/core/TuningAssets.h"
#include "game/demolisher/Demolisher.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeMenu.h"
#include "tests/game/ContentWorld.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::DemolisherDataType;
namespace keys = game;

constexpr float Inf = std::numeric_limits<float>::infinity();

struct Edit {
    std::string_view key;
    std::variant<int, float> value;
};

struct EditedSave {
    const char* name;
    std::vector<Edit> edits;
    // What the game uses instead, checked once the level runs.
    std::function<void(game::test::ContentWorld&)> uses;
};

void PrintTo(const EditedSave& c, std::ostream* os) {
    *os << c.name;
}

game::GameManager& Game() {
    return *game::GameManager::Instance;
}

float Stat(DemolisherDataType type) {
    return Game().Demolisher->GetDemolisherData(type);
}

const game::DemolisherStartParams& Start() {
    return *game::DataStorage::Instance->DemolisherStartParams;
}

const game::UpgradesSetting& Upgrades() {
    return *game::DataStorage::Instance->UpgradesSetting;
}

engine::SceneObject* Named(engine::World& world, const std::string& name) {
    std::vector<engine::Transform*> all;
    world.FindObjectsOfType(all, true);
    for (engine::Transform* t : all)
        if (t->sceneObject().name() == name) return &t->sceneObject();
    return nullptr;
}

std::string LabelText(engine::World& world, const char* path) {
    engine::SceneObject* o = world.Find(path);
    const engine::Text* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : "<none>";
}

const EditedSave EditedSaves[] = {
    {"IslandBelowZero",
     {{keys::StoreKeys::CurrentIslandNumber, -1}},
     [](auto&) { EXPECT_EQ(Game().CurrentIslandNumber, 0); }},
    {"IslandBeyondTheLast",
     {{keys::StoreKeys::CurrentIslandNumber, 7}},
     [](auto&) {
         EXPECT_EQ(Game().CurrentIslandNumber, static_cast<int>(Game().Islands.size()) - 1);
     }},
    {"SceneZero", {{keys::StoreKeys::CurrentSceneNumber, 0}}, {}},
    {"SceneOfTheLoadingScreen", {{keys::StoreKeys::CurrentSceneNumber, 4}}, {}},
    {"SceneOutsideTheList", {{keys::StoreKeys::CurrentSceneNumber, 99}}, {}},
    {"SceneBelowZero", {{keys::StoreKeys::CurrentSceneNumber, -1}}, {}},
    {"InfiniteSpeed",
     {{keys::StoreKeys::Speed, Inf}},
     [](auto&) { EXPECT_EQ(Stat(DemolisherDataType::Speed), Start().StartSpeed); }},
    {"NegativeSpeedAndInfiniteTurn",
     {{keys::StoreKeys::Speed, -4.0f}, {keys::StoreKeys::BodySpeed, -Inf}},
     [](auto&) {
         EXPECT_EQ(Stat(DemolisherDataType::Speed), Start().StartSpeed);
         EXPECT_EQ(Stat(DemolisherDataType::BodyRotateTime), Start().BodyRotateTime);
     }},
    {"SpeedPastThePhysicalLimitAtLevelTwo",
     {{keys::StoreKeys::Speed, 3e38f}, {keys::StoreKeys::SpeedLevel, 2}},
     [](auto&) {
         // Held at the fixed limit, and an upgrade neither passes it nor takes speed back. The
         // drive below stays on the island.
         using game::Demolisher;
         EXPECT_EQ(Stat(DemolisherDataType::Speed), Demolisher::MaxSpeed);
         Game().SetCashAmount(100000);
         game::UIManager::Instance->UpgradeMenu->UpgradeSpeed();
         EXPECT_EQ(Stat(DemolisherDataType::Speed), Demolisher::MaxSpeed);
     }},
    {"TinyTurnTimeThenThreeUpgrades",
     {{keys::StoreKeys::BodySpeed, 1e-38f}},
     [](game::test::ContentWorld& w) {
         Game().SetCashAmount(100000);
         for (int i = 0; i < 3; ++i)
             game::UIManager::Instance->UpgradeMenu->UpgradeBody();
         EXPECT_EQ(Stat(DemolisherDataType::BodyRotateTime), game::Demolisher::MinBodyRotateTime);
         EXPECT_EQ(w.save.store().GetFloat(keys::StoreKeys::BodySpeed),
                   game::Demolisher::MinBodyRotateTime);
     }},
    {"DamageAtTheTopOfSinglePrecision",
     {{keys::StoreKeys::Damage, std::numeric_limits<float>::max()}},
     [](game::test::ContentWorld& w) {
         // Held at the fixed limit; a ball upgrade stays there.
         EXPECT_EQ(Stat(DemolisherDataType::Damage), game::Demolisher::MaxDamage);
         Game().SetCashAmount(1000);
         game::UIManager::Instance->UpgradeMenu->UpgradeBall();
         EXPECT_EQ(w.save.store().GetFloat(keys::StoreKeys::Damage), game::Demolisher::MaxDamage);
     }},
    {"CashBelowZero",
     {{keys::StoreKeys::CashAmount, INT_MIN}},
     [](game::test::ContentWorld& w) {
         EXPECT_EQ(Game().CashAmount(), 0) << "no debt that keeps the shop shut for ever";
         EXPECT_EQ(w.save.store().GetInt(keys::StoreKeys::CashAmount, -1), 0);
     }},
    {"NoDamageNoCapacity",
     {{keys::StoreKeys::Damage, 0.0f}, {keys::StoreKeys::MaxStack, 0}},
     [](auto&) {
         EXPECT_EQ(Stat(DemolisherDataType::Damage), Start().StartDamage);
         EXPECT_EQ(Stat(DemolisherDataType::MaxStack), static_cast<float>(Start().StartMaxStack));
     }},
    {"LargestCapacity",
     {{keys::StoreKeys::MaxStack, INT_MAX}},
     [](game::test::ContentWorld& w) {
         // A stack purchase stops at the largest capacity instead of wrapping below zero.
         Game().SetCashAmount(1000);
         game::UIManager::Instance->UpgradeMenu->UpgradeStack();
         EXPECT_EQ(w.save.store().GetInt(keys::StoreKeys::MaxStack), INT_MAX);
     }},
    {"LevelsOutOfRange",
     {{keys::StoreKeys::SpeedLevel, -1}, {keys::StoreKeys::DamageLevel, 999}},
     [](game::test::ContentWorld& w) {
         EXPECT_TRUE(Named(w.world, "BallTier5")->activeSelf()) << "the ball is shown";
         EXPECT_TRUE(Named(w.world, "SpeedTier0")->activeSelf());
         // Five speed levels to buy, not six; the ball is at the top already.
         Game().SetCashAmount(1000000);
         game::UpgradeMenu& menu = *game::UIManager::Instance->UpgradeMenu;
         for (int i = 0; i < 7; ++i) {
             menu.UpgradeSpeed();
             menu.UpgradeBall();
         }
         EXPECT_EQ(w.save.store().GetInt(keys::StoreKeys::SpeedLevel), 5);
         EXPECT_EQ(w.save.store().GetInt(keys::StoreKeys::DamageLevel, 999), 999) << "not sold";
     }},
    {"FreeAndPayingPrices",
     {{keys::StoreKeys::SpeedPrice, 0}, {keys::StoreKeys::DamagePrice, -50}},
     [](game::test::ContentWorld& w) {
         EXPECT_EQ(LabelText(w.world, "UI/UpgradeMenu/Speed/Buy/Label"),
                   std::to_string(Upgrades().StartSpeedUpgradePrice));
         EXPECT_EQ(LabelText(w.world, "UI/UpgradeMenu/Ball/Buy/Label"),
                   std::to_string(Upgrades().StartDamageUpgradePrice));
     }},
    {"TutorialStepOfTwo",
     {{keys::StoreKeys::TutorialSecondStep, 2}},
     [](auto&) { EXPECT_TRUE(Game().CanUseShop) << "a finished shop step opens the shop"; }},
    {"LargestLevelCounter",
     {{keys::StoreKeys::LevelCounter, INT_MAX}},
     [](game::test::ContentWorld& w) {
         EXPECT_EQ(LabelText(w.world, "UI/InGameMenu/Level"), "Level 2147483647");
     }},
};

class EditedSaveTest : public ::testing::TestWithParam<EditedSave> {
protected:
    EditedSaveTest() : w(RUBBLE_CONTENT_DIR) { w.UseScenes(); }

    void Steer(Vec2 direction) {
        const engine::SceneObject* ring = w.world.Find("UI/Joystick/Background");
        ASSERT_NE(ring, nullptr);
        const Vec2 centre(ring->transform().position());
        auto& input = engine::Input::Of(w.world);
        input.PushPointer({engine::PointerEvent::Type::Down, 1, centre});
        input.PushPointer({engine::PointerEvent::Type::Move, 1, centre + direction * 400.0f});
    }
    void Release() {
        engine::Input::Of(w.world).PushPointer({engine::PointerEvent::Type::Up, 1, Vec2(0)});
    }

    game::test::ContentWorld w;
};

TEST_P(EditedSaveTest, IsReadAsASoundValueAndPlayGoesOn) {
    const EditedSave& c = GetParam();
    for (const Edit& e : c.edits) {
        if (const int* i = std::get_if<int>(&e.value))
            w.save.store().SetInt(e.key, *i);
        else
            w.save.store().SetFloat(e.key, std::get<float>(e.value));
    }
    // Through the boot scene, as the game starts: it resumes the stored level scene.
    w.scenes->LoadSceneNow(0);
    ASSERT_TRUE(w.RunUntilActive("Level1")) << w.scenes->lastError();
    w.RunFrames(5);
    ASSERT_NE(game::GameManager::Instance.Get(), nullptr);
    if (c.uses) c.uses(w);

    // The vehicle drives north off the base.
    engine::SceneObject* vehicle = w.world.Find("Demolisher");
    ASSERT_NE(vehicle, nullptr);
    const Vec3 before = vehicle->transform().position();
    Steer(Vec2(0.0f, 1.0f));
    w.RunFrames(40);
    Release();
    const Vec3 after = vehicle->transform().position();
    ASSERT_TRUE(std::isfinite(after.x) && std::isfinite(after.z));
    EXPECT_GT(after.z - before.z, 1.0f) << "the stick drives the vehicle forward";

    // The shop sells each upgrade at its price, which is above nothing.
    Game().CanUseShop = true;
    game::UpgradeMenu& menu = *game::UIManager::Instance->UpgradeMenu;
    const struct {
        const char* label;
        std::string_view levelKey;
        void (game::UpgradeMenu::*buy)();
    } rows[] = {
        {"UI/UpgradeMenu/Speed/Buy/Label", keys::StoreKeys::SpeedLevel,
         &game::UpgradeMenu::UpgradeSpeed},
        {"UI/UpgradeMenu/Ball/Buy/Label", keys::StoreKeys::DamageLevel,
         &game::UpgradeMenu::UpgradeBall},
        {"UI/UpgradeMenu/Body/Buy/Label", keys::StoreKeys::BodySpeedLevel,
         &game::UpgradeMenu::UpgradeBody},
        {"UI/UpgradeMenu/Stack/Buy/Label", keys::StoreKeys::StackLevel,
         &game::UpgradeMenu::UpgradeStack},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Game().SetCashAmount(100000);
        const int level = w.save.store().GetInt(row.levelKey, 0);
        if (level >= game::UpgradeMenu::MaxLevel) {
            (menu.*row.buy)();
            EXPECT_EQ(Game().CashAmount(), 100000) << "nothing past the last level";
        } else {
            const int price = std::stoi(LabelText(w.world, row.label));
            EXPECT_GT(price, 0);
            (menu.*row.buy)();
            EXPECT_EQ(Game().CashAmount(), 100000 - price);
            EXPECT_EQ(w.save.store().GetInt(row.levelKey), std::max(level, 0) + 1);
        }
    }

    // The island is there to be completed (after the catch-up slide of a resumed island):
    // knocking every part down shows the congratulations.
    w.world.RunSeconds(3.5f);
    int parts = 0;
    std::vector<game::BuildPart*> buildParts;
    w.world.FindObjectsOfType(buildParts, false);
    for (game::BuildPart* part : buildParts) {
        part->HP = 0.0f;
        ++parts;
    }
    std::vector<game::SuperBuilding*> towers;
    w.world.FindObjectsOfType(towers, false);
    for (game::SuperBuilding* tower : towers)
        tower->HP = 0.0f;
    EXPECT_GT(parts, 0) << "the current island's buildings are switched on";
    w.RunFrames(30);
    engine::SceneObject* congrats = w.world.Find("UI/InGameMenu/Congratulations");
    ASSERT_NE(congrats, nullptr);
    EXPECT_TRUE(congrats->activeSelf());

    // Moving on counts one level more, and never wraps round.
    const long long counter = std::max(1, w.save.store().GetInt(keys::StoreKeys::LevelCounter, 1));
    game::UIManager::Instance->InGameMenu->NextIsland();
    EXPECT_EQ(w.save.store().GetInt(keys::StoreKeys::LevelCounter),
              std::min<long long>(counter + 1, INT_MAX));
}

INSTANTIATE_TEST_SUITE_P(Saves, EditedSaveTest, ::testing::ValuesIn(EditedSaves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
