#pragma once

#include "engine/core/Core.h"

namespace game {

class Demolisher;

// Divides the vehicle's cargo capacity among the cargo stacks. To be completed with the cargo
// stacks, the full check and the sale of leftover cargo; for now it follows the capacity.
class StackController final : public engine::Component {
public:
    // The creation step subscribes through GameManager::Instance, so it runs after the game
    // manager registers (GameManager::ExecutionOrder is lower).
    static constexpr int ExecutionOrder = 0;

    engine::Event<> OnStackFullEvent;  // raised when the cargo becomes full

    // The capacity last applied.
    int stackSize() const { return _stackSize; }
    void SetStackSize();

protected:
    void Create() override;

private:
    engine::ObjPtr<game::Demolisher> _demolisher;
    int _stackSize = 0;
};

}  // namespace game
