#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "game/gameplay/stack/ItemStack.h"

namespace game {

class Demolisher;

// The vehicle's cargo: the ItemStacks on the direct children of its object. Divides the
// vehicle's capacity among them, keeps Demolisher::IsStackFull (which pauses collection) and
// the heads-up display's full-cargo label in step with what they hold, and pays for whatever
// is still on board when the level scene is left after its last island.
class StackController final : public engine::Component {
public:
    // The creation step subscribes through GameManager::Instance, so it runs after the game
    // manager registers (GameManager::ExecutionOrder is lower).
    static constexpr int ExecutionOrder = 0;

    engine::Event<> OnStackFullEvent;  // raised when the cargo becomes full

    // The capacity last applied.
    int stackSize() const { return _stackSize; }
    // The cargo stacks, in child order.
    const std::vector<engine::ObjPtr<ItemStack>>& ItemStacks() const { return _itemStacks; }
    // Items on board, summed over the stacks.
    int TotalCount() const;

    // Shares the vehicle's capacity among the stacks; bound to the vehicle's capacity event.
    void SetStackSize();
    // Pays the factory's price for every item still on board; bound to the in-game menu's
    // leaving of the scene after its last island. The stacks are left as they are.
    void SellAllItems();

protected:
    void Create() override;
    void Start() override;
    void Update() override { CheckIfFull(); }

private:
    void CheckIfFull();

    std::vector<engine::ObjPtr<ItemStack>> _itemStacks;
    engine::ObjPtr<game::Demolisher> _demolisher;
    int _stackSize = 0;
};

}  // namespace game
