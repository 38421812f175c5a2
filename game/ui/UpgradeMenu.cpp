#include "game/ui/UpgradeMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/data/KeyValueStore.h"
#include "engine/view/Joystick.h"
#include "game/core/BaseController.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/core/TuningAssets.h"
#include "game/demolisher/Demolisher.h"
#include "game/trigger_zones/Shop.h"
#include "game/ui/UIManager.h"
#include "game/utils/Saturate.h"

namespace game {

namespace {

void SetActive(const engine::ObjPtr<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}

void SetText(const engine::ObjPtr<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.Get()) t->SetText(std::move(text));
}

// Counts as 0 without a game manager, so any row with a positive price gets its unactive look.
int Cash() {
    const GameManager* gm = GameManager::Instance.Get();
    return gm ? gm->CashAmount() : 0;
}

}  // namespace

std::string FormatStatValue(float value) {
    // Three significant digits are all a label has room for, and float noise ("0.4400001") is
    // gone with them.
    const double v = static_cast<double>(value);
    const double size = std::fabs(v);
    int decimals = 0;
    if (size > 0.0 && size < 100.0)
        decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(size))), 0, 6);
    double shown = v;
    if (size >= 1000.0) {
        const double unit = std::pow(10.0, std::floor(std::log10(size)) - 2.0);
        shown = std::round(v / unit) * unit;
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, shown);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

std::string FormatTurningSpeed(float startRotateTime, float rotateTime) {
    // A shorter turning time is a faster turn: shown as the speed against the start's, so the
    // better value is the bigger one.
    if (!(rotateTime > 0.0f) || !(startRotateTime > 0.0f)) return "MAX";
    return FormatStatValue(100.0f * startRotateTime / rotateTime) + "%";
}

void UpgradeMenu::Fields(engine::FieldVisitor& f) {
    f("_ballUpgradePriceText", _ball.priceText);
    f("_ballFromText", _ball.fromText);
    f("_ballToText", _ball.toText);
    f("_ballLevelImages", _ball.levelImages);
    f("_maxBallLevel", _ball.maxLevel);
    f("_ballUpgradeButtonActive", _ball.buttonActive);
    f("_ballUpgradeButtonUnactive", _ball.buttonUnactive);

    f("_bodyUpgradePriceText", _body.priceText);
    f("_bodyFromText", _body.fromText);
    f("_bodyToText", _body.toText);
    f("_bodyLevelImages", _body.levelImages);
    f("_maxBodyLevel", _body.maxLevel);
    f("_bodyUpgradeButtonActive", _body.buttonActive);
    f("_bodyUpgradeButtonUnactive", _body.buttonUnactive);

    f("_stackUpgradePriceText", _stack.priceText);
    f("_stackFromText", _stack.fromText);
    f("_stacktToText", _stack.toText);
    f("_stackLevelImages", _stack.levelImages);
    f("_maxStackLevel", _stack.maxLevel);
    f("_stackUpgradeButtonActive", _stack.buttonActive);
    f("_stackUpgradeButtonUnactive", _stack.buttonUnactive);

    f("_speedUpgradePriceText", _speed.priceText);
    f("_speedFromText", _speed.fromText);
    f("_speedtToText", _speed.toText);
    f("_speedLevelImages", _speed.levelImages);
    f("_maxSpeedLevel", _speed.maxLevel);
    f("_speedUpgradeButtonActive", _speed.buttonActive);
    f("_speedUpgradeButtonUnactive", _speed.buttonUnactive);
}

const UpgradesSetting& UpgradeMenu::Setting() {
    // Static because a reference to it is returned. Callers can therefore use the result without a
    // null test, even before any DataStorage exists.
    static const UpgradesSetting none;  // no tuning: free levels that keep their price
    const DataStorage* storage = DataStorage::Instance.Get();
    const UpgradesSetting* setting = storage ? storage->UpgradesSetting.get() : nullptr;
    return setting ? *setting : none;
}

UpgradeMenu::Row& UpgradeMenu::RowOf(Upgrade upgrade) {
    switch (upgrade) {
        case Upgrade::Speed:
            return _speed;
        case Upgrade::Ball:
            return _ball;
        case Upgrade::Body:
            return _body;
        // Leaves the switch for the final return, so every path yields a row.
        case Upgrade::Stack:
            break;
    }
    return _stack;
}

void UpgradeMenu::Start() {
    EventSubscriber();
    LoadSaves();
    InitializeUpgradesMenu();
}

void UpgradeMenu::SubscribeToShop(engine::Event<>& onShopActivate,
                                  engine::Event<>& onShopDeactive) {
    onShopActivate.Subscribe(this, &UpgradeMenu::ActivateUpdateMenu);
    onShopDeactive.Subscribe(this, &UpgradeMenu::DeactivateUpdateMenu);
}

void UpgradeMenu::EventSubscriber() {
    const GameManager* gm = GameManager::Instance.Get();
    const game::BaseController* base = gm ? gm->BaseController.Get() : nullptr;
    if (Shop* shop = base ? base->Shop() : nullptr)
        SubscribeToShop(shop->OnShopActivateEvent, shop->OnShopDeactiveEvent);
}

void UpgradeMenu::LoadSaves() {
    const UpgradesSetting& setting = Setting();
    const engine::KeyValueStore& store = engine::SaveStore();
    const struct {
        Upgrade upgrade;
        int startPrice;
    } rows[] = {{Upgrade::Speed, setting.StartSpeedUpgradePrice},
                {Upgrade::Ball, setting.StartDamageUpgradePrice},
                {Upgrade::Body, setting.StartBodyRotateTimeUpgradePrice},
                {Upgrade::Stack, setting.StartMaxStackUpgradePrice}};
    for (const auto& r : rows) {
        Row& row = RowOf(r.upgrade);
        // Edited saves: a level outside 0 .. 5 would sell a sixth level or show no tier model,
        // so it is taken to the nearest; a price at or below 0 gives levels away or pays for
        // them, so it starts again at the start price.
        row.level = std::clamp(store.GetInt(row.levelKey, 0), 0, MaxLevel);
        row.price = store.GetInt(row.priceKey, r.startPrice);
        if (row.price <= 0) row.price = r.startPrice;
    }
}

void UpgradeMenu::InitializeUpgradesMenu() {
    UpdateButtonStatus();
    for (Upgrade upgrade : {Upgrade::Speed, Upgrade::Stack, Upgrade::Ball, Upgrade::Body})
        RowViewInitialize(upgrade);
}

void UpgradeMenu::UpdateButtonStatus() {
    const int cash = Cash();
    // Uses the same comparison as Purchase, so look and rule agree: with a price of 100, the
    // unactive look shows at 99 cash and is hidden at 100.
    for (Row* row : {&_stack, &_speed, &_ball, &_body})
        SetActive(row->buttonUnactive, cash < row->price);
}

void UpgradeMenu::RowViewInitialize(Upgrade upgrade) {
    Row& row = RowOf(upgrade);
    SetText(row.priceText, std::to_string(row.price));
    ShowStat(upgrade);
    ShowLevel(row);
}

void UpgradeMenu::ShowStat(Upgrade upgrade) {
    const GameManager* gm = GameManager::Instance.Get();
    const Demolisher* demolisher = gm ? gm->Demolisher.Get() : nullptr;
    if (!demolisher) return;
    const UpgradesSetting& setting = Setting();
    Row& row = RowOf(upgrade);
    float from = 0.0f;
    float to = 0.0f;
    switch (upgrade) {
        case Upgrade::Speed:
            from = demolisher->GetDemolisherData(DemolisherDataType::Speed);
            to = from + setting.SpeedIncreasePerLevel;
            break;
        case Upgrade::Ball:
            from = demolisher->GetDemolisherData(DemolisherDataType::Damage);
            to = from * setting.DamageIncreasePerLevel;
            break;
        case Upgrade::Body:
            from = demolisher->GetDemolisherData(DemolisherDataType::BodyRotateTime);
            to = from - setting.BodyIncreasePerLevel;
            break;
        case Upgrade::Stack:
            from = demolisher->GetDemolisherData(DemolisherDataType::MaxStack);
            to = from + static_cast<float>(setting.StackIncreasePerLevel);
            break;
    }
    if (upgrade == Upgrade::Body) {
        const DataStorage* storage = DataStorage::Instance.Get();
        const DemolisherStartParams* start =
            storage ? storage->DemolisherStartParams.get() : nullptr;
        const float startTime = start ? start->BodyRotateTime : from;
        SetText(row.fromText, FormatTurningSpeed(startTime, from));
        SetText(row.toText, FormatTurningSpeed(startTime, to));
        return;
    }
    SetText(row.fromText, FormatStatValue(from));
    SetText(row.toText, FormatStatValue(to));
}

void UpgradeMenu::ShowLevel(Row& row) {
    // A negative level counts as 0, as the cast would otherwise turn it into a huge index. Level 3
    // lights images 0 to 2; levels beyond the list light only the images there are.
    const size_t shown = row.level > 0 ? static_cast<size_t>(row.level) : 0;
    for (size_t i = 0; i < shown && i < row.levelImages.size(); ++i)
        SetActive(row.levelImages[i], true);
    if (row.level < MaxLevel) return;
    // At the last level there is no next value to preview, so the label's parent is hidden, taking
    // along whatever else sits under it.
    if (engine::Text* from = row.fromText.Get()) {
        if (engine::Transform* line = from->transform().parent())
            line->sceneObject().SetActive(false);
    }
    SetActive(row.maxLevel, true);
    SetActive(row.buttonActive, false);
}

void UpgradeMenu::UpgradeSpeed() {
    Purchase(Upgrade::Speed);
}

void UpgradeMenu::UpgradeBall() {
    Purchase(Upgrade::Ball);
}

void UpgradeMenu::UpgradeBody() {
    Purchase(Upgrade::Body);
}

void UpgradeMenu::UpgradeStack() {
    Purchase(Upgrade::Stack);
}

void UpgradeMenu::Purchase(Upgrade upgrade) {
    GameManager* gm = GameManager::Instance.Get();
    Row& row = RowOf(upgrade);
    // A level loaded from an edited save may already lie past the last one.
    if (!gm || gm->CashAmount() < row.price || row.level >= MaxLevel) {
        OnPurchaseRefusedEvent.Raise();
        return;
    }

    const UIManager* ui = UIManager::Instance.Get();
    if (ui && ui->ItsATutor) PassTutorial();

    gm->SetCashAmount(gm->CashAmount() - row.price);
    // It stops at the largest int rather than wrapping to a negative price that would pay the
    // player for buying.
    row.price = SaturatingMultiply(row.price, Setting().PriceMultipler);
    SetText(row.priceText, std::to_string(row.price));
    ++row.level;

    engine::KeyValueStore& store = engine::SaveStore();
    store.SetInt(row.priceKey, row.price);
    store.SetInt(row.levelKey, row.level);

    RaiseUpgradeEvent(upgrade, row.level);
    UpdateButtonStatus();
    ShowStat(upgrade);
    ShowLevel(row);
}

void UpgradeMenu::RaiseUpgradeEvent(Upgrade upgrade, int level) {
    switch (upgrade) {
        case Upgrade::Speed:
            OnSpeedUpgradeEvent.Raise(level);
            break;
        case Upgrade::Ball:
            OnBallUpgradeEvent.Raise(level);
            break;
        case Upgrade::Body:
            OnBodyUpgradeEvent.Raise(level);
            break;
        case Upgrade::Stack:
            // Unlike the other three, this event carries no level.
            OnStackUpgradeEvent.Raise();
            break;
    }
}

void UpgradeMenu::PassTutorial() {
    UIManager* ui = UIManager::Instance.Get();
    if (!ui) return;
    ++ui->UpgradesDone;
    // The count begins at the value set in the scene. From 0, the first purchase raises the event;
    // from -1, the first only hides the finger and the second raises it. Further purchases while
    // the tutorial flag is set raise it again.
    if (ui->UpgradesDone >= 1)
        OnTutorDoneEvent.Raise();
    else if (engine::SceneObject* finger = ui->UpgradeFinger1.Get())
        finger->SetActive(false);
}

void UpgradeMenu::Slide(float height) {
    // Only the latest slide is seen (it writes last), so the one before it is let go.
    _slide.Kill();
    _slide = engine::Tween::MoveY(transform(), height, SlideDuration);
}

bool UpgradeMenu::AnyAffordable() const {
    const int cash = Cash();
    for (const Row* row : {&_stack, &_speed, &_ball, &_body})
        if (row->level < MaxLevel && cash >= row->price) return true;
    return false;
}

void UpgradeMenu::ActivateUpdateMenu() {
    UpdateButtonStatus();
    Slide(OpenHeight);
    const UIManager* ui = UIManager::Instance.Get();
    // The tutorial's upgrade step left open on an earlier visit shows its pointer again.
    if (ui && ui->ItsATutor) SetActive(ui->UpgradeFinger1, true);
    if (engine::Joystick* joystick = ui ? ui->OnScreenJoystick.Get() : nullptr)
        joystick->sceneObject().SetActive(false);
    OnStopMovementEvent.Raise();
}

void UpgradeMenu::DeactivateUpdateMenu() {
    const UIManager* ui = UIManager::Instance.Get();
    if (ui && ui->ItsATutor) {
        // The tutorial waits for a purchase, but only one the player can pay: with nothing
        // affordable the menu closes (the vehicle would stay stopped for good otherwise) and the
        // step waits for a later visit.
        if (AnyAffordable()) return;
        SetActive(ui->UpgradeFinger1, false);
    }
    Slide(ClosedHeight);
    if (engine::Joystick* joystick = ui ? ui->OnScreenJoystick.Get() : nullptr)
        joystick->sceneObject().SetActive(true);
    OnStartMovementEvent.Raise();
}

}  // namespace game
