#include "game/demolisher/StackController.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "game/core/BaseController.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/demolisher/Demolisher.h"
#include "game/trigger_zones/Factory.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"
#include "game/utils/Saturate.h"

namespace game {

namespace {
InGameMenu* Hud() {
    UIManager* ui = UIManager::Instance.Get();
    return ui ? ui->InGameMenu.Get() : nullptr;
}

// What the factory pays per item. A scene without a factory pays the rate the factory would
// take at its scene start, rather than losing the cargo.
int FactoryPrice(const GameManager& gm) {
    if (const BaseController* base = gm.BaseController.Get())
        if (const Factory* factory = base->Factory()) return factory->BlobPrice;
    DataStorage* storage = DataStorage::Instance.Get();
    const UpgradesSetting* upgrades = storage ? storage->UpgradesSetting.get() : nullptr;
    return upgrades ? upgrades->MoneyPerOneStone : 0;
}
}  // namespace

void StackController::Create() {
    _demolisher = GetComponentInParent<game::Demolisher>();
    _itemStacks.clear();
    const engine::Transform& self = transform();
    for (int i = 0; i < self.childCount(); ++i)
        if (ItemStack* stack = self.GetChild(i)->sceneObject().GetComponent<ItemStack>())
            _itemStacks.emplace_back(stack);
    GameManager* gm = GameManager::Instance.Get();
    if (gm && gm->Demolisher)
        gm->Demolisher->OnChangeStackSizeEvent.Subscribe(this, &StackController::SetStackSize);
}

void StackController::Start() {
    if (InGameMenu* hud = Hud())
        hud->OnNextSceneActivate.Subscribe(this, &StackController::SellAllItems);
}

int StackController::TotalCount() const {
    int total = 0;
    for (const auto& stack : _itemStacks)
        if (stack) total += stack->Count();
    return total;
}

void StackController::SetStackSize() {
    if (!_demolisher) return;
    _stackSize = SaturatingInt(_demolisher->GetDemolisherData(DemolisherDataType::MaxStack));
    const int n = static_cast<int>(_itemStacks.size());
    if (n == 0) return;
    // An even share each, the remainder one each to the first stacks, so the stacks together
    // hold exactly the capacity and the cargo is reported full when it reaches it.
    const int share = _stackSize / n;
    const int remainder = _stackSize % n;
    for (int i = 0; i < n; ++i)
        if (ItemStack* stack = _itemStacks[static_cast<size_t>(i)].Get())
            stack->SetCapacity(share + (i < remainder ? 1 : 0));
}

void StackController::CheckIfFull() {
    if (!_demolisher) return;
    const int total = TotalCount();
    if (total == _stackSize && !_demolisher->IsStackFull) {
        _demolisher->IsStackFull = true;
        OnStackFullEvent.Raise();
        if (InGameMenu* hud = Hud()) hud->MaxStackTextSwitcher(true);
    } else if (total < _stackSize && _demolisher->IsStackFull) {
        _demolisher->IsStackFull = false;
        if (InGameMenu* hud = Hud()) hud->MaxStackTextSwitcher(false);
    }
}

void StackController::SellAllItems() {
    GameManager* gm = GameManager::Instance.Get();
    if (!gm) return;
    const int64_t cash = int64_t{gm->CashAmount()} + int64_t{TotalCount()} * FactoryPrice(*gm);
    gm->SetCashAmount(static_cast<int>(std::clamp<int64_t>(cash, INT_MIN, INT_MAX)));
}

}  // namespace game
