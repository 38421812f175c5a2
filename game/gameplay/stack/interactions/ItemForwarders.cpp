/*
 * Passes items through to other receivers, or out of other stacks, without holding any itself. The
 * single forwarder asks its target afresh on each call, while the two list forwarders walk their
 * members round robin, with `current` as the member tried last. When a stack forwarder and a
 * receivers forwarder share an object, each successful pop raises OnForwardedEvent, which turns
 * the receivers' position back one step.
 */
#include "game/gameplay/stack/interactions/ItemForwarders.h"

#include <cstdint>

#include "game/gameplay/stack/item/ItemBase.h"

namespace game {

// ItemForwarderReceiver

bool ItemForwarderReceiver::Compatible(const ItemConfigRef& item) {
    IItemReceiver* target = value.Value();
    return target && target->Compatible(item);
}

bool ItemForwarderReceiver::Compatible(IItemContainerReadonly& container, ItemConfigRef& item) {
    if (IItemReceiver* target = value.Value()) return target->Compatible(container, item);
    item = nullptr;
    return false;
}

int ItemForwarderReceiver::CanReceiveAmount(const ItemConfigRef& config) {
    IItemReceiver* target = value.Value();
    return target ? target->CanReceiveAmount(config) : 0;
}

bool ItemForwarderReceiver::CanReceive() const {
    IItemReceiver* target = value.Value();
    return target && target->CanReceive();
}

bool ItemForwarderReceiver::AddItem(ItemBase* item, bool warp) {
    IItemReceiver* target = value.Value();
    return target && target->AddItem(item, warp);
}

// ItemForwarderItemStack

void ItemForwarderItemStack::SetStacks(std::vector<Ref<IItemStack>> stacks) {
    values = std::move(stacks);
    for (Ref<IItemStack>& ref : values)
        ref.OnAfterDeserialize();
    // Once created, the cached lists must be rebuilt from the new refs; before that, Create will
    // do it. `current` is kept, and a position beyond a shorter list wraps to 0 on the next pop.
    if (created()) Create();
}

void ItemForwarderItemStack::Create() {
    sources.clear();
    sourceRefs = values;
    // Refs without a value are pushed as null, so an index means the same stack in both lists.
    for (const Ref<IItemStack>& ref : values)
        sources.push_back(ref.Value());
}

IItemStack* ItemForwarderItemStack::Source(size_t index) const {
    return sourceRefs[index].Value();
}

bool ItemForwarderItemStack::Empty() const {
    for (size_t i = 0; i < sourceRefs.size(); ++i)
        if (IItemStack* stack = Source(i); stack && !stack->Empty()) return false;
    return true;
}

template <class Pop>
bool ItemForwarderItemStack::PopInTurn(ItemBase*& item, Pop&& pop) {
    item = nullptr;
    const int count = static_cast<int>(sourceRefs.size());
    for (int attempt = 0; attempt < count; ++attempt) {
        // The turn advances before the attempt and stays on the stack that delivered. With three
        // stacks and current at 2, the order is 0, 1, 2; if 1 delivers, the next call starts at 2.
        // A round in which all fail ends where it began, or on the last stack when current was -1.
        current = current + 1 >= count ? 0 : current + 1;
        IItemStack* stack = Source(static_cast<size_t>(current));
        if (stack && pop(*stack, item)) {
            OnForwarderedEvent.Raise();
            return true;
        }
    }
    // A failed attempt may have written to the out parameter, so it is cleared again.
    item = nullptr;
    return false;
}

bool ItemForwarderItemStack::TryPopItem(const ItemConfigRef& config, ItemBase*& item) {
    return PopInTurn(item, [&config](IItemStack& stack, ItemBase*& out) {
        return stack.TryPopItem(config, out);
    });
}

bool ItemForwarderItemStack::TryPopItem(ItemBase*& item) {
    return PopInTurn(item, [](IItemStack& stack, ItemBase*& out) { return stack.TryPopItem(out); });
}

// ItemForwarderReceivers

void ItemForwarderReceivers::SetReceivers(std::vector<Ref<IItemReceiver>> receivers) {
    values = std::move(receivers);
    for (Ref<IItemReceiver>& ref : values)
        ref.OnAfterDeserialize();
}

void ItemForwarderReceivers::Create() {
    if (auto* stacks = GetComponent<ItemForwarderItemStack>())
        stacks->OnForwarderedEvent.Subscribe(*this, [this] { ItemStackOnOnForwarderedEvent(); });
}

void ItemForwarderReceivers::ItemStackOnOnForwarderedEvent() {
    --current;
    // With three members, stepping back from 0 gives -1, which wraps to 2. After an addition to
    // member 1, a pop moves current to 0, so the next addition tries member 1 again. An empty list
    // leaves -1.
    if (current < 0) current = static_cast<int>(values.size()) - 1;
}

bool ItemForwarderReceivers::CanReceive() const {
    for (const Ref<IItemReceiver>& ref : values)
        if (IItemReceiver* member = ref.Value(); member && member->CanReceive()) return true;
    return false;
}

bool ItemForwarderReceivers::Compatible(const ItemConfigRef& item) {
    for (const Ref<IItemReceiver>& ref : values)
        if (IItemReceiver* member = ref.Value(); member && member->Compatible(item)) return true;
    return false;
}

bool ItemForwarderReceivers::Compatible(IItemContainerReadonly& container, ItemConfigRef& item) {
    // Asks in list order, not in turn order, so the first member that finds a match decides the
    // item.
    for (const Ref<IItemReceiver>& ref : values)
        if (IItemReceiver* member = ref.Value(); member && member->Compatible(container, item))
            return true;
    item = nullptr;
    return false;
}

int ItemForwarderReceivers::CanReceiveAmount(const ItemConfigRef& config) {
    // A member without a limit reports UnlimitedAmount; the sum stays there instead of wrapping.
    int64_t sum = 0;
    for (const Ref<IItemReceiver>& ref : values)
        if (IItemReceiver* member = ref.Value()) sum += member->CanReceiveAmount(config);
    return sum >= UnlimitedAmount ? UnlimitedAmount : static_cast<int>(sum);
}

bool ItemForwarderReceivers::AddItem(ItemBase* item, bool warp) {
    const int count = static_cast<int>(values.size());
    for (int attempt = 0; attempt < count; ++attempt) {
        // Refusals move the turn too, so the next call starts after the member that accepted.
        current = current + 1 >= count ? 0 : current + 1;
        IItemReceiver* member = values[static_cast<size_t>(current)].Value();
        if (member && member->AddItem(item, warp)) return true;
    }
    return false;
}

}  // namespace game
