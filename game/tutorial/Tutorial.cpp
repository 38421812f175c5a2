#include "game/tutorial/Tutorial.h"

#include "engine/data/KeyValueStore.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/Ball.h"
#include "game/trigger_zones/Shop.h"
#include "game/tutorial/ArrownController.h"
#include "game/tutorial/NavigateArrow.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeMenu.h"

namespace game {

static_assert(UIManager::ExecutionOrder < Tutorial::ExecutionOrder,
              "a finished tutorial reaches UIManager::Instance at its creation step");

namespace {
void SetActive(const engine::ObjPtr<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}
// A step flag is 0 or 1 in the game's own saves; any other value is taken as done, since a
// step that can never finish would keep the shop locked for ever.
int Stored(std::string_view key) {
    return engine::SaveStore().GetInt(key, 0) != 0 ? 1 : 0;
}
void Store(std::string_view key) {
    engine::SaveStore().SetInt(key, 1);
}
void UnlockShop() {
    Store(StoreKeys::CanUseShop);
    if (GameManager* gm = GameManager::Instance.Get()) gm->CanUseShop = true;
}
}  // namespace

void Tutorial::Fields(engine::FieldVisitor& f) {
    f("_arrownController", _arrownController);
    f("_ball", _ball);
    f("_shop", _shop);
    f("_firstBuild", _firstBuild);
    f("_navigateArrow", _navigateArrow);
    f("_firstEnemyArrow", _firstEnemyArrow);
    f("_killBlobsText", _killBlobsText);
    f("_shopArrow", _shopArrow);
    f("_circleGuide", _circleGuide);
    f("_stickGuide", _stickGuide);
}

void Tutorial::Create() {
    const int done = Stored(StoreKeys::IsTutorialDone);  // written back as 0 or 1
    engine::SaveStore().SetInt(StoreKeys::IsTutorialDone, done);
    if (done != 0) {
        LoadSaves();
        FinishAll();
        _removed = true;
        engine::Destroy(sceneObject());
        return;
    }
    if (singleton) {
        _removed = true;
        engine::Destroy(sceneObject());
        return;
    }
    singleton = this;
}

void Tutorial::Start() {
    // The engine still starts a component whose object is waiting for its end-of-frame removal;
    // a tutorial that stepped aside must not show anything or listen to anyone.
    if (_removed) return;

    if (Ball* ball = _ball.Get()) ball->OnHitEvent.Subscribe(this, &Tutorial::FinishFirstStep);
    if (ArrownController* arrows = _arrownController.Get())
        arrows->OnShopTutorialEvent.Subscribe(this, &Tutorial::StartSecondStep);
    if (Shop* shop = _shop.Get()) {
        shop->OnFirstTimeUpgrade.Subscribe(this, &Tutorial::FinishSecondStep);
        shop->OnShopActivateEvent.Subscribe(this, &Tutorial::OnShopMenuOpened);
    }
    if (UIManager* ui = UIManager::Instance.Get()) {
        if (UpgradeMenu* menu = ui->UpgradeMenu.Get()) {
            menu->OnTutorDoneEvent.Subscribe(this, &Tutorial::FinishThirdStep);
            menu->OnStartMovementEvent.Subscribe(this, &Tutorial::OnShopMenuClosed);
        }
    }

    LoadSaves();
    if (_firstStepDone == 0) StartFirstStep();
    ShowWayToShop();
}

void Tutorial::LoadSaves() {
    // Each flag is read just before it is used: finishing step 2 here still sees step 3 open
    // and starts it, and the third read may finish it at once.
    _firstStepDone = Stored(StoreKeys::TutorialFirstStep);
    if (_firstStepDone == 1) FinishFirstStep();
    _secondStepDone = Stored(StoreKeys::TutorialSecondStep);
    if (_secondStepDone == 1) FinishSecondStep();
    _thirdStepDone = Stored(StoreKeys::TutorialThirdStep);
    if (_thirdStepDone == 1) FinishThirdStep();
}

void Tutorial::FinishAll() {
    FinishFirstStep();
    FinishSecondStep();
    FinishThirdStep();
}

void Tutorial::ShowArrow(bool visible, engine::Transform* target) {
    NavigateArrow* arrow = _navigateArrow.Get();
    if (!arrow) return;
    arrow->sceneObject().SetActive(visible);
    if (visible) arrow->smth = target;
}

void Tutorial::StartFirstStep() {
    SetActive(_killBlobsText, true);
    engine::SceneObject* building = _firstBuild.Get();
    ShowArrow(true, building ? &building->transform() : nullptr);
    SetActive(_firstEnemyArrow, true);
    SetActive(_circleGuide, true);
    SetActive(_stickGuide, true);
}

void Tutorial::FinishFirstStep() {
    if (_firstStepDone == 0) {
        ShowArrow(false);
        SetActive(_killBlobsText, false);
        _firstStepDone = 1;
        Store(StoreKeys::TutorialFirstStep);
        // The arrow it hid may have been leading to a waiting upgrade step.
        ShowWayToShop();
    }
    SetActive(_circleGuide, false);
    SetActive(_stickGuide, false);
    if (engine::SceneObject* marker = _firstEnemyArrow.Get()) engine::Destroy(*marker);
}

void Tutorial::StartSecondStep() {
    Shop* shop = _shop.Get();
    ShowArrow(true, shop ? &shop->transform() : nullptr);
    SetActive(_shopArrow, true);
    UnlockShop();
}

void Tutorial::FinishSecondStep() {
    ShowArrow(false);
    SetActive(_shopArrow, false);
    _secondStepDone = 1;
    Store(StoreKeys::TutorialSecondStep);
    // A finished shop step has opened the shop; a save that says otherwise would lock it for
    // good, since the step that opens it never comes again.
    UnlockShop();
    if (_thirdStepDone == 0) StartThirdStep();
}

void Tutorial::ShowWayToShop() {
    // The upgrade step waits in the shop: whenever its menu is closed (a restart, a visit with
    // nothing affordable) the arrow and the marker lead back there.
    if (_secondStepDone == 0 || _thirdStepDone != 0 || _shopMenuOpen) return;
    Shop* shop = _shop.Get();
    ShowArrow(true, shop ? &shop->transform() : nullptr);
    SetActive(_shopArrow, true);
}

void Tutorial::OnShopMenuOpened() {
    _shopMenuOpen = true;
    if (_secondStepDone == 0 || _thirdStepDone != 0) return;
    ShowArrow(false);
    SetActive(_shopArrow, false);
}

void Tutorial::OnShopMenuClosed() {
    _shopMenuOpen = false;
    ShowWayToShop();
}

void Tutorial::StartThirdStep() {
    UIManager* ui = UIManager::Instance.Get();
    // Without a UI manager nothing is shown, but step 3 stays open: the next LoadSaves finds step
    // 2 stored and tries again.
    if (!ui) return;
    ui->ItsATutor = true;
    SetActive(ui->UpgradeFinger1, true);
}

void Tutorial::FinishThirdStep() {
    _thirdStepDone = 1;
    Store(StoreKeys::TutorialThirdStep);
    if (UIManager* ui = UIManager::Instance.Get()) {
        ui->ItsATutor = false;
        SetActive(ui->UpgradeFinger1, false);
    }
    // Closes the whole tutorial even if step 1 is still open; the next scene's Create then
    // finishes what is left.
    Store(StoreKeys::IsTutorialDone);
}

}  // namespace game
