#include "game/trigger_zones/Factory.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/gameplay/stack/item/ItemBase.h"

namespace game {

void Factory::Start() {
    DataStorage* storage = DataStorage::Instance.Get();
    if (storage && storage->UpgradesSetting) BlobPrice = storage->UpgradesSetting->MoneyPerOneStone;
}

engine::Transform* Factory::Container() const {
    engine::Transform* intake = handler.Get();
    return intake ? intake : &transform();
}

engine::Vec3 Factory::Position() const {
    return Container()->position();
}

bool Factory::Compatible(const ItemConfigRef&) {
    return true;
}

bool Factory::Compatible(IItemContainerReadonly& container, ItemConfigRef& item) {
    const std::vector<ItemConfigRef>& configs = container.Items();
    // An empty container gives a null config and still returns true, so the result alone does not
    // promise an item.
    item = configs.empty() ? nullptr : configs.front();
    return true;
}

int Factory::CanReceiveAmount(const ItemConfigRef&) {
    return UnlimitedAmount;
}

bool Factory::CanReceive() const {
    return true;
}

bool Factory::AddItem(ItemBase* item, bool warp) {
    if (!item) return false;
    // Set before the move starts, so the item already carries its arrival animation.
    if (game::ItemAnim* anim = item->ItemAnim()) anim->reachedAnim = Anim::Disappear;
    item->SetStack(this, engine::Vec3(0.0f), 1.0f, warp);
    return true;
}

void Factory::ItemStacked(ItemBase*) {
    GameManager* gm = GameManager::Instance.Get();
    if (!gm) return;
    // Saturates instead of wrapping round into negative cash.
    const int64_t cash = int64_t{gm->CashAmount()} + BlobPrice;
    gm->SetCashAmount(static_cast<int>(std::clamp<int64_t>(cash, INT_MIN, INT_MAX)));
    OnItemPaidEvent.Raise(BlobPrice);
}

}  // namespace game
