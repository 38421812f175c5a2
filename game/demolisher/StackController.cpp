#include "game/demolisher/StackController.h"

#include "game/core/GameManager.h"
#include "game/demolisher/Demolisher.h"

namespace game {

void StackController::Create() {
    _demolisher = GetComponentInParent<game::Demolisher>();
    GameManager* gm = GameManager::Instance.Get();
    if (gm && gm->Demolisher)
        gm->Demolisher->OnChangeStackSizeEvent.Subscribe(this, &StackController::SetStackSize);
}

void StackController::SetStackSize() {
    if (_demolisher)
        _stackSize = static_cast<int>(_demolisher->GetDemolisherData(DemolisherDataType::MaxStack));
}

}  // namespace game
