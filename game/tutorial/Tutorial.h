#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

class ArrownController;
class Ball;
class NavigateArrow;
class Shop;

// Guides a new player through three steps and remembers across restarts how far they got:
//  1. break something: a hint, the vehicle's arrow to the first building and a marker over it,
//     a ring on the ground round it where to drive and a finger drawing the circle on the stick,
//     until the wrecking ball's first hit;
//  2. go to the shop: the first arrival at the factory unlocks the shop and sends the arrow
//     there, until the upgrade menu first opens in the shop zone;
//  3. buy an upgrade: a pointer shows which one and the menu cannot be closed, until a purchase.
// Step 2 starts on a factory arrival whatever the state of step 1, so a player may see both at
// once. Once the whole tutorial is stored as done, every later scene's tutorial finishes
// everything at its creation step and removes its own object.
class Tutorial final : public engine::Component {
public:
    // Creation runs after the UI manager registers: a finished tutorial reaches
    // UIManager::Instance there (UIManager::ExecutionOrder is lower).
    static constexpr int ExecutionOrder = 100;

    // The tutorial of the running application; a destroyed one counts as absent.
    static inline engine::ObjPtr<Tutorial> singleton;

    int _firstStepDone = 0;   // 1 once step 1 is done
    int _secondStepDone = 0;  // 1 once step 2 is done
    int _thirdStepDone = 0;   // 1 once step 3 is done

    void Fields(engine::FieldVisitor& f);

protected:
    void Create() override;
    void Start() override;

private:
    void LoadSaves();
    void FinishAll();
    void StartFirstStep();
    void FinishFirstStep();
    void StartSecondStep();
    void FinishSecondStep();
    void StartThirdStep();
    void FinishThirdStep();
    // While the upgrade step waits and the shop's menu is closed: the way back to the shop.
    void ShowWayToShop();
    void OnShopMenuOpened();
    void OnShopMenuClosed();

    // Shows or hides the vehicle's arrow; when shown, points it at `target`.
    void ShowArrow(bool visible, engine::Transform* target = nullptr);

    engine::ObjPtr<game::ArrownController> _arrownController;
    engine::ObjPtr<game::Ball> _ball;
    engine::ObjPtr<game::Shop> _shop;
    engine::ObjPtr<engine::SceneObject> _firstBuild;
    engine::ObjPtr<game::NavigateArrow> _navigateArrow;
    engine::ObjPtr<engine::SceneObject> _firstEnemyArrow;
    engine::ObjPtr<engine::SceneObject> _killBlobsText;
    engine::ObjPtr<engine::SceneObject> _shopArrow;
    bool _shopMenuOpen = false;
    engine::ObjPtr<engine::SceneObject> _circleGuide;  // optional: the ring round the building
    engine::ObjPtr<engine::SceneObject> _stickGuide;   // optional: the finger on the stick
    bool _removed = false;  // removed itself at creation: its scene start does nothing
};

}  // namespace game
