#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "game/gameplay/stack/ItemInterfaces.h"

namespace game {

// Buys the cargo at the home base: takes every item it is offered, sends it flying to the
// intake point, pays BlobPrice into the game's cash when it arrives, and lets it vanish there.
// The collider tagged "Factory" on this object is what the vehicle's magnetic field touches;
// the field finds the factory on it as an IItemReceiver.
class Factory final : public engine::Component, public IItemReceiver {
public:
    // Cash paid per delivered item; replaced at scene start by the tuning's MoneyPerOneStone.
    int BlobPrice = 0;

    // Raised with the price each time an arrived item has been paid for.
    engine::Event<int> OnItemPaidEvent;

    void Fields(engine::FieldVisitor& f) {
        f("BlobPrice", BlobPrice);
        f("handler", handler);
    }

    // IPositioned: where the intake point is.
    engine::Vec3 Position() const override;
    // IItemFilter: every config is taken; the config offered from a container is its first.
    bool Compatible(const ItemConfigRef& item) override;
    bool Compatible(IItemContainerReadonly& container, ItemConfigRef& item) override;
    // IItemReceiver: no limit, always open.
    int CanReceiveAmount(const ItemConfigRef& value) override;
    bool CanReceive() const override;
    // Sends the item to the intake point with the disappear animation set for its arrival. An
    // item placed at once (warp) never reports its arrival, so it is not paid.
    bool AddItem(ItemBase* item, bool warp) override;
    // Pays for an item that has arrived.
    void ItemStacked(ItemBase* item) override;
    // The intake point (the factory itself when the scene leaves it unset).
    engine::Transform* Container() const override;

protected:
    void Start() override;

private:
    engine::ObjPtr<engine::Transform> handler;
};

}  // namespace game
