#include "game/level_management/Island.h"

#include "engine/motion/Tween.h"
#include "game/core/BaseController.h"
#include "game/core/CameraManager.h"
#include "game/core/GameManager.h"

namespace game {

namespace {
constexpr float MoveSeconds = 6.0f;
constexpr float MoveOnStartSeconds = 3.0f;  // the catch-up slide when play resumes
}  // namespace

void Island::Start() {
    _buildings.clear();
    if (!_buildingsParent) return;
    for (int i = 0; i < _buildingsParent->childCount(); ++i)
        _buildings.emplace_back(&_buildingsParent->GetChild(i)->sceneObject());
}

void Island::MoveIsland(bool isCurrent) {
    Move(isCurrent, dist, MoveSeconds);
    const GameManager* gm = GameManager::Instance.Get();
    if (isCurrent && gm && gm->CameraManager)
        gm->CameraManager->WatchArrivingIsland(transform(), MoveSeconds);
}

void Island::MoveIslandOnStart(bool isCurrent, float multipler) {
    Move(isCurrent, dist * multipler, MoveOnStartSeconds);
}

void Island::Move(bool isCurrent, float distance, float seconds) {
    // The arriving island must be visible while it slides in, so it is activated before the tween;
    // a departing one stays active until its tween completes.
    if (isCurrent) sceneObject().SetActive(true);
    // The target is absolute, taken from the current x: from 400 with distance 400, the slide ends
    // at 0.
    const float targetX = transform().position().x - distance;
    if (isCurrent) {
        engine::Tween::MoveX(transform(), targetX, seconds).OnComplete(ActivateNewIslandCallback());
        return;
    }
    engine::ObjPtr<Island> self(this);
    engine::Tween::MoveX(transform(), targetX, seconds).OnComplete([self] {
        if (self) self->sceneObject().SetActive(false);
    });
}

std::function<void()> Island::ActivateNewIslandCallback() {
    engine::ObjPtr<Island> self(this);
    return [self] {
        if (self) self->ActivateNewIsland();
    };
}

void Island::ActivateNewIsland() {
    if (!_first) {
        for (auto& building : _buildings)
            if (building) building->SetActive(true);
    }
    GameManager* gm = GameManager::Instance.Get();
    if (gm && gm->BaseController && gm->BaseController->BaseFrontWall())
        gm->BaseController->BaseFrontWall()->SetActive(false);
}

}  // namespace game
