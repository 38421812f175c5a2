#pragma once

#include <unordered_map>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "game/gameplay/stack/ItemInterfaces.h"

namespace game {

// An ordered pile of items with a capacity, laid out one above the other under a container
// transform (bottom first, a gap of Spacing below every item), counted per config, with every
// change reported through events.
class ItemStack : public engine::Component, public IItemStack {
public:
    static constexpr float Spacing = 0.05f;

    // A config appeared (true) or its last item left (false).
    engine::Event<const ItemConfigRef&, bool> OnItemTypeChanged;
    // One item added (true) or removed (false).
    engine::Event<ItemBase*, bool> OnChangedDetailed;
    // Any addition or removal.
    engine::Event<> OnChanged;
    engine::Event<bool> OnVisualChanged;
    // Offered for subscription; nothing raises it.
    engine::Event<int> OnCapacityChanged;

    void Fields(engine::FieldVisitor& f) {
        f("unlimitedCapacity", unlimitedCapacity);
        f("capacity", capacity);
        f("onItemStacked", onItemStacked);
        f("container", container);
    }

    // IPositioned: the stack component's own position (not the container's).
    engine::Vec3 Position() const override { return transform().position(); }

    // IItemContainerReadonly
    engine::Event<>& OnChangedEvent() override { return OnChanged; }
    engine::Event<ItemBase*, bool>& OnChangedDetailedEvent() override { return OnChangedDetailed; }
    const std::vector<ItemConfigRef>& Items() const override { return itemTypes; }
    int GetItemCount(const ItemConfigRef& config) const override;
    int Count() const override { return static_cast<int>(items.size()); }
    int Capacity() const override { return unlimitedCapacity ? UnlimitedAmount : capacity; }

    // IItemFilter
    bool Compatible(const ItemConfigRef& item) override;
    bool Compatible(IItemContainerReadonly& container, ItemConfigRef& item) override;

    // IItemReceiver
    int CanReceiveAmount(const ItemConfigRef& config) override;
    bool CanReceive() const override { return Count() < Capacity(); }
    bool AddItem(ItemBase* item, bool warp) override;
    engine::Transform* Container() const override { return container.Get(); }

    // IItemSource
    bool Empty() const override { return Count() == 0; }
    // Only while the component is enabled.
    bool TryPopItem(const ItemConfigRef& config, ItemBase*& item) override;
    // The top item, whether the component is enabled or not.
    bool TryPopItem(ItemBase*& item) override;

    // The items, bottom first.
    const std::vector<engine::ObjPtr<ItemBase>>& StackItems() const { return items; }
    // The layout cursor in the container's frame: where the gap of the next item begins.
    engine::Vec3 CurrentHeight() const { return currentHeight; }
    // The cursor taken in the stack's own frame, in world space.
    engine::Vec3 TopmostPoint() const { return transform().TransformPoint(currentHeight); }
    // Shown while the component is enabled.
    bool ItemsVisualEnabled() const { return visualEnabled; }
    bool Filtered() const { return filtered; }

    // Leaves the items alone and raises nothing.
    void SetCapacity(int cap) { capacity = cap; }
    void SetUnlimitedCapacity(bool unlimited) { unlimitedCapacity = unlimited; }
    void SetContainer(engine::Transform* value) { container.Reset(value); }
    // Adds a call to what a landing on this stack raises (content sets the others).
    void AddItemStackedCall(engine::ButtonBinding binding) {
        onItemStacked.push_back(std::move(binding));
    }
    // Pops every item and deactivates it.
    void Clear();
    // The first config present that this stack does not admit.
    bool GetIrrelevantItem(ItemConfigRef& item);

protected:
    void OnEnable() override { SetItemsVisualEnabled(true); }
    void OnDisable() override { SetItemsVisualEnabled(false); }

    // The hook through which a stack would admit only some configs.
    virtual bool CompatibleSingleItem(const ItemConfigRef&) { return true; }
    void AddItemUnsafe(ItemBase* item, bool warp);
    int Free() const { return Capacity() - Count(); }
    void SetFiltered(bool value) { filtered = value; }

private:
    // Reached only through IItemReceiver: the item's flight to this stack has ended.
    void ItemStacked(ItemBase* item) override;
    ItemBase* PopAt(int index);
    ItemBase* PopByConfig(const ItemConfigRef& config);
    void SetItemsVisualEnabled(bool value);

    bool unlimitedCapacity = false;
    int capacity = 1;
    std::vector<engine::ButtonBinding> onItemStacked;
    engine::ObjPtr<engine::Transform> container;
    std::vector<engine::ObjPtr<ItemBase>> items;
    std::unordered_map<ItemConfigRef, int> itemCount;  // a config is a key while it counts >= 1
    std::vector<ItemConfigRef> itemTypes;              // the keys of itemCount, first seen first
    engine::Vec3 currentHeight{0.0f};
    bool visualEnabled = true;
    bool filtered = false;
};

}  // namespace game
