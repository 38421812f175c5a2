#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "game/configs/items/ItemConfigBase.h"
#include "game/gameplay/stack/ItemInterfaces.h"

namespace game {

// A receiver that consumes items: they fly to it, play their disappear animation there and
// switch themselves off, staying inactive under it. With `filter` set it takes only
// `itemConfig`.
class ItemDestructor : public engine::Component, public IItemReceiver {
public:
    void Fields(engine::FieldVisitor& f) {
        f("filter", filter);
        f("onItemStacked", onItemStacked);
        f("itemConfig", itemConfig);
    }

    bool Filtered() const { return filter; }
    void SetFilter(bool value, const ItemConfigRef& config) {
        filter = value;
        itemConfig = config;
    }
    // Adds a call to what a landing here raises (content sets the others).
    void AddItemStackedCall(engine::ButtonBinding binding) {
        onItemStacked.push_back(std::move(binding));
    }

    engine::Vec3 Position() const override { return transform().position(); }
    bool Compatible(const ItemConfigRef& item) override;
    // Looks for itemConfig whatever `filter` says.
    bool Compatible(IItemContainerReadonly& container, ItemConfigRef& item) override;
    int CanReceiveAmount(const ItemConfigRef& value) override;
    bool CanReceive() const override { return true; }
    bool AddItem(ItemBase* item, bool warp) override;
    void ItemStacked(ItemBase* item) override;
    engine::Transform* Container() const override { return &transform(); }

private:
    bool filter = false;
    std::vector<engine::ButtonBinding> onItemStacked;
    ItemConfigRef itemConfig;
};

}  // namespace game
