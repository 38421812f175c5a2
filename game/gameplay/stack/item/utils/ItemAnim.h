#pragma once

#include <cstdint>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/motion/Animator.h"
#include "game/gameplay/stack/item/utils/ItemMover.h"

namespace game {

// What a stack item plays when its flight ends.
enum class Anim : uint8_t { None = 0, Bounce = 1, Disappear = 2 };

}  // namespace game

template <>
struct engine::EnumNames<game::Anim> {
    static constexpr std::pair<const char*, int> values[] = {
        {"None", 0}, {"Bounce", 1}, {"Disappear", 2}};
};

namespace game {

// Called by the disappear clip when it ends.
class IItemAnimationEventDisappear {
public:
    virtual ~IItemAnimationEventDisappear() = default;
    virtual void Disappeared() = 0;
};

// Plays the stack item's animation at the end of a flight: a bounce on landing on a stack, or a
// disappearance when delivered to a consumer, after which the item switches itself off.
// Receivers choose by setting reachedAnim before they send the item off.
class ItemAnim : public engine::Component, public IItemAnimationEventDisappear {
public:
    static const int BounceHash;
    static const int DisappearHash;

    // Raised when the disappear animation has ended, before the item is switched off.
    engine::Event<> OnDisappeared;
    // What to play at the end of the next flight; back to Bounce whenever the item is disabled.
    Anim reachedAnim = Anim::Bounce;

    void Fields(engine::FieldVisitor& f) {
        f("moverWorld", moverWorld);
        f("animator", animator);
        f("reachedAnim", reachedAnim);
    }

    void Disappeared() override;
    // Takes the mover and the animator of its own object (as when the component is added).
    void Reset();

protected:
    void Create() override;
    void OnDisable() override;

private:
    void OnReached();

    engine::ObjPtr<ItemMoverWorldBase> moverWorld;
    engine::ObjPtr<engine::Animator> animator;
};

}  // namespace game
