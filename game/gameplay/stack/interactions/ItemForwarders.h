#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "game/collections/Ref.h"
#include "game/gameplay/stack/ItemInterfaces.h"

namespace game {

// A receiver that passes everything on to one other receiver, which then owns the item and
// hears its landing. Without a target it takes nothing.
class ItemForwarderReceiver : public engine::Component, public IItemReceiver {
public:
    void Fields(engine::FieldVisitor& f) { f("value", value); }
    void SetTarget(Ref<IItemReceiver> target) {
        value = target;
        value.OnAfterDeserialize();
    }

    engine::Vec3 Position() const override { return transform().position(); }
    bool Compatible(const ItemConfigRef& item) override;
    bool Compatible(IItemContainerReadonly& container, ItemConfigRef& item) override;
    int CanReceiveAmount(const ItemConfigRef& config) override;
    bool CanReceive() const override;
    bool AddItem(ItemBase* item, bool warp) override;
    void ItemStacked(ItemBase*) override {}
    engine::Transform* Container() const override { return &transform(); }

private:
    Ref<IItemReceiver> value;
};

// A source that takes items from several stacks in turn: every attempt moves on to the next
// stack and the position is kept between calls, so consecutive pops alternate, skipping empty
// stacks.
class ItemForwarderItemStack : public engine::Component, public IItemSource, public IItemStacks {
public:
    // After every successful pop.
    engine::Event<> OnForwarderedEvent;

    void Fields(engine::FieldVisitor& f) { f("values", values); }
    void SetStacks(std::vector<Ref<IItemStack>> stacks);

    engine::Vec3 Position() const override { return transform().position(); }
    // The stacks as they were at the creation step (entries are valid while their stacks live).
    const std::vector<IItemStack*>& Stack() const override { return sources; }
    bool Empty() const override;
    bool TryPopItem(const ItemConfigRef& config, ItemBase*& item) override;
    bool TryPopItem(ItemBase*& item) override;
    int Current() const { return current; }

protected:
    void Create() override;

private:
    template <class Pop>
    bool PopInTurn(ItemBase*& item, Pop&& pop);
    IItemStack* Source(size_t index) const;

    std::vector<Ref<IItemStack>> values;
    std::vector<IItemStack*> sources;
    std::vector<Ref<IItemStack>> sourceRefs;  // the same stacks, read safely
    int current = -1;
};

// A receiver that spreads items over several receivers in turn: each addition tries the next
// member first. With an ItemForwarderItemStack on the same object, every pop through it moves the
// turn back by one member.
class ItemForwarderReceivers : public engine::Component, public IItemReceiver {
public:
    void Fields(engine::FieldVisitor& f) { f("values", values); }
    void SetReceivers(std::vector<Ref<IItemReceiver>> receivers);
    // The member used last (-1 before the first).
    int Current() const { return current; }

    engine::Vec3 Position() const override { return transform().position(); }
    bool Compatible(const ItemConfigRef& item) override;
    bool Compatible(IItemContainerReadonly& container, ItemConfigRef& item) override;
    // The members' amounts added up, held at UnlimitedAmount.
    int CanReceiveAmount(const ItemConfigRef& config) override;
    bool CanReceive() const override;
    bool AddItem(ItemBase* item, bool warp) override;
    void ItemStacked(ItemBase*) override {}
    engine::Transform* Container() const override { return &transform(); }

protected:
    void Create() override;

private:
    void ItemStackOnOnForwarderedEvent();

    std::vector<Ref<IItemReceiver>> values;
    int current = -1;
};

}  // namespace game
