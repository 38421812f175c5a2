#pragma once

#include <string>
#include <vector>

#include "engine/data/Fields.h"
#include "game/configs/items/ItemConfigBase.h"

// The designer-set tuning of the game: data assets loaded from content/tuning/, read at run
// time and never written.
namespace game {

// The vehicle's stats before any upgrade: the defaults of the stat keys, so they apply only
// while a stat has never been stored.
class DemolisherStartParams final : public engine::Asset {
public:
    float StartSpeed = 0.0f;      // world units per second per unit of joystick deflection
    float StartDamage = 0.0f;     // hit points one strike of the ball removes
    int StartMaxStack = 0;        // cargo capacity in items
    float BodyRotateTime = 0.0f;  // seconds the body takes to turn to a new heading

    void Fields(engine::FieldVisitor& f) {
        f("StartSpeed", StartSpeed);
        f("StartDamage", StartDamage);
        f("StartMaxStack", StartMaxStack);
        f("BodyRotateTime", BodyRotateTime);
    }
};

// Upgrade prices and what each upgrade level changes.
class UpgradesSetting final : public engine::Asset {
public:
    int StartSpeedUpgradePrice = 0;
    int StartDamageUpgradePrice = 0;
    int StartMaxStackUpgradePrice = 0;
    int StartBodyRotateTimeUpgradePrice = 0;
    float SpeedIncreasePerLevel = 0.0f;   // added to the speed
    float DamageIncreasePerLevel = 1.0f;  // a factor: multiplies the damage
    int StackIncreasePerLevel = 0;        // added to the capacity
    float BodyIncreasePerLevel = 0.0f;    // seconds taken off the body rotate time
    int PriceMultipler = 1;               // an upgrade's price is multiplied by it per purchase
    int MoneyPerOneStone = 0;             // cash per item delivered to the factory

    void Fields(engine::FieldVisitor& f) {
        f("StartSpeedUpgradePrice", StartSpeedUpgradePrice);
        f("StartDamageUpgradePrice", StartDamageUpgradePrice);
        f("StartMaxStackUpgradePrice", StartMaxStackUpgradePrice);
        f("StartBodyRotateTimeUpgradePrice", StartBodyRotateTimeUpgradePrice);
        f("SpeedIncreasePerLevel", SpeedIncreasePerLevel);
        f("DamageIncreasePerLevel", DamageIncreasePerLevel);
        f("StackIncreasePerLevel", StackIncreasePerLevel);
        f("BodyIncreasePerLevel", BodyIncreasePerLevel);
        f("PriceMultipler", PriceMultipler);
        f("MoneyPerOneStone", MoneyPerOneStone);
    }
};

// One building-part level: entry i of DataStorage::BuildingParams serves parts of level i.
class BuildParams final : public engine::Asset {
public:
    float BuildPartHP = 0.0f;
    int ItemsCount = 0;                           // loot items dropped when such a part breaks
    engine::AssetRef<ItemConfigBase> ItemConfig;  // the kind of loot dropped

    void Fields(engine::FieldVisitor& f) {
        f("BuildPartHP", BuildPartHP);
        f("ItemsCount", ItemsCount, engine::Within{0, 100});
        f("ItemConfig", ItemConfig);
    }
};

// A pair of integers, as content writes it: {"x": 0, "y": 2}.
struct Vector2Int {
    int x = 0;
    int y = 0;

    void Fields(engine::FieldVisitor& f) {
        f("x", x);
        f("y", y);
    }
    friend bool operator==(const Vector2Int&, const Vector2Int&) = default;
};

// The level scenes, held by the level manager.
class LevelManagerSettings final : public engine::Asset {
public:
    std::vector<std::string> levels;  // level scene names in play order
    // y: index in `levels` of the last level of the first pass; x..y bound the random choice of
    // the levels played after it.
    Vector2Int levelsRange;

    void Fields(engine::FieldVisitor& f) {
        f("levels", levels);
        f("levelsRange", levelsRange);
    }
};

}  // namespace game
