#pragma once

// How the things that hold, give and take stack items talk to one another. Configs are the
// shared data assets (one object per content file), so a config's identity is its pointer.

#include <climits>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

class ItemBase;
class ItemConfigBase;
class IItemContainerReadonly;
class IItemStack;

using ItemConfigRef = engine::AssetRef<ItemConfigBase>;

// What a receiver answers when it takes any number of items.
inline constexpr int UnlimitedAmount = INT_MAX;

class IPositioned {
public:
    virtual ~IPositioned() = default;
    // A world position that stands for the implementer.
    virtual engine::Vec3 Position() const = 0;
};

class IItemFilter {
public:
    virtual ~IItemFilter() = default;
    // Whether items of this config are taken now.
    virtual bool Compatible(const ItemConfigRef& item) = 0;
    // Whether one of the configs present in `container` is taken now; `item` is that config, or
    // empty on false.
    virtual bool Compatible(IItemContainerReadonly& container, ItemConfigRef& item) = 0;
};

class IItemReceiver : public virtual IItemFilter, public virtual IPositioned {
public:
    // How many more items of this config are taken now: 0 none, UnlimitedAmount no limit.
    virtual int CanReceiveAmount(const ItemConfigRef& value) = 0;
    // Whether items are taken at all at this moment.
    virtual bool CanReceive() const = 0;
    // Takes the item (true) or refuses it untouched (false). The receiver that finally takes it
    // becomes its receiver and sends it under its Container: flying, or placed at once on warp.
    virtual bool AddItem(ItemBase* item, bool warp) = 0;
    // Called by an item whose flight to this receiver has ended (not for warped items).
    virtual void ItemStacked(ItemBase* item) = 0;
    // The transform that received items become children of.
    virtual engine::Transform* Container() const = 0;
};

class IItemSource : public virtual IPositioned {
public:
    virtual bool Empty() const = 0;
    // Removes one item of this config: detached, at its world placement, owned by nobody.
    virtual bool TryPopItem(const ItemConfigRef& config, ItemBase*& item) = 0;
    virtual bool TryPopItem(ItemBase*& item) = 0;
};

class IItemContainerReadonly {
public:
    virtual ~IItemContainerReadonly() = default;
    // After every addition and removal.
    virtual engine::Event<>& OnChangedEvent() = 0;
    // The item, and true for an addition or false for a removal.
    virtual engine::Event<ItemBase*, bool>& OnChangedDetailedEvent() = 0;
    // The distinct configs present, each once.
    virtual const std::vector<ItemConfigRef>& Items() const = 0;
    virtual int GetItemCount(const ItemConfigRef& config) const = 0;
    virtual int Count() const = 0;
    virtual int Capacity() const = 0;
};

class IItemStack : public virtual IItemContainerReadonly,
                   public virtual IItemReceiver,
                   public virtual IItemFilter,
                   public virtual IPositioned,
                   public virtual IItemSource {};

class IItemStacks {
public:
    virtual ~IItemStacks() = default;
    virtual const std::vector<IItemStack*>& Stack() const = 0;
};

}  // namespace game
