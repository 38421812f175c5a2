#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/motion/Tween.h"
#include "engine/view/UI.h"
#include "game/core/StoreKeys.h"

namespace game {

class UpgradesSetting;

// The shop panel where cash buys levels of the vehicle's four upgrades: Speed, Ball (damage),
// Body (turning time) and Stack (capacity). It slides up when the shop zone announces the
// vehicle, hiding the joystick and stopping the vehicle, and slides down when the vehicle
// leaves. A purchase takes the price from the cash, multiplies the price, stores level and price
// and raises the upgrade's event, to which the vehicle answers by changing its stat. Purchases
// that cannot be paid or would pass the last level are refused silently. During the tutorial's
// upgrade step purchases count for the tutorial and the menu will not close while one can be
// paid.
class UpgradeMenu final : public engine::Component {
public:
    static constexpr int MaxLevel = 5;
    static constexpr float OpenHeight = 407.5f;  // world y of the open panel, canvas units
    static constexpr float ClosedHeight = -465.0f;
    static constexpr float SlideDuration = 1.0f;  // seconds of game time

    engine::Event<> OnStartMovementEvent;    // the menu closes: the vehicle may drive again
    engine::Event<> OnStopMovementEvent;     // the menu opens: the vehicle must stop
    engine::Event<> OnTutorDoneEvent;        // a purchase completed the tutorial's upgrade step
    engine::Event<int> OnSpeedUpgradeEvent;  // with the new speed level (1..5)
    engine::Event<int> OnBallUpgradeEvent;   // with the new ball level
    engine::Event<int> OnBodyUpgradeEvent;   // with the new body level
    engine::Event<> OnStackUpgradeEvent;
    // A buy button was pressed for a purchase that cannot be paid or is past the last level.
    engine::Event<> OnPurchaseRefusedEvent;

    // The four buy buttons.
    void UpgradeSpeed();
    void UpgradeBall();
    void UpgradeBody();
    void UpgradeStack();
    // Slides the menu down, shows the joystick and releases the vehicle; ignored while the
    // tutorial's upgrade step runs and the player can pay for an upgrade. Called when the
    // vehicle leaves the shop and by any control.
    void DeactivateUpdateMenu();

    // Opens on `onShopActivate` and closes on `onShopDeactive`. Scene start listens to the shop
    // zone of the base this way.
    void SubscribeToShop(engine::Event<>& onShopActivate, engine::Event<>& onShopDeactive);

    void Fields(engine::FieldVisitor& f);

protected:
    void Start() override;

private:
    enum class Upgrade { Speed, Ball, Body, Stack };

    // The view of one upgrade row and the menu's copy of its level and next price.
    struct Row {
        Row(std::string_view level, std::string_view price) : levelKey(level), priceKey(price) {}
        std::string_view levelKey;               // saved level, 0 when absent
        std::string_view priceKey;               // saved next price, the start price when absent
        engine::ObjPtr<engine::Text> priceText;  // the next level's price
        engine::ObjPtr<engine::Text> fromText;   // the stat now; its parent is the from/to line
        engine::ObjPtr<engine::Text> toText;     // the stat after the next purchase
        std::vector<engine::ObjPtr<engine::SceneObject>> levelImages;  // the first n show level n
        engine::ObjPtr<engine::SceneObject> maxLevel;                  // shown at the last level
        engine::ObjPtr<engine::SceneObject> buttonActive;              // hidden at the last level
        engine::ObjPtr<engine::SceneObject> buttonUnactive;            // shown while cash < price
        int level = 0;
        int price = 0;
    };

    void EventSubscriber();
    void LoadSaves();
    void InitializeUpgradesMenu();
    void UpdateButtonStatus();
    void RowViewInitialize(Upgrade upgrade);
    void ActivateUpdateMenu();
    // Whether the cash pays for the next level of an upgrade that is not at its last level.
    bool AnyAffordable() const;
    void PassTutorial();

    void Purchase(Upgrade upgrade);
    void RaiseUpgradeEvent(Upgrade upgrade, int level);
    // From and to labels from the vehicle's current stat.
    void ShowStat(Upgrade upgrade);
    // Level images, and the last level's marker, line and button.
    void ShowLevel(Row& row);
    void Slide(float height);
    Row& RowOf(Upgrade upgrade);
    static const UpgradesSetting& Setting();

    Row _ball{StoreKeys::DamageLevel, StoreKeys::DamagePrice};
    Row _body{StoreKeys::BodySpeedLevel, StoreKeys::BodySpeedPrice};
    Row _stack{StoreKeys::StackLevel, StoreKeys::StackPrice};
    Row _speed{StoreKeys::SpeedLevel, StoreKeys::SpeedPrice};
    engine::TweenHandle _slide;
};

// A stat value as the menu's labels show it: three significant digits, no trailing zeros, no
// decimal point for a whole number ("15", "0.44", "22.5", "50.6"; 1234 shows as "1230").
std::string FormatStatValue(float value);
// The turning as the menu shows it: the speed of a turn against the start's, in percent
// ("100%", "115%"); "MAX" for a turning time at or below 0, which turns at once.
std::string FormatTurningSpeed(float startRotateTime, float rotateTime);

}  // namespace game
