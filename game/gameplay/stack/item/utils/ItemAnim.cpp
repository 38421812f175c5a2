#include "game/gameplay/stack/item/utils/ItemAnim.h"

namespace game {

const int ItemAnim::BounceHash = engine::Animator::StringToHash("Bounce");
const int ItemAnim::DisappearHash = engine::Animator::StringToHash("Disappear");

void ItemAnim::Reset() {
    moverWorld.Reset(GetComponent<ItemMoverWorldBase>());
    animator.Reset(GetComponent<engine::Animator>());
}

void ItemAnim::Create() {
    // Content that leaves the parts out gets the ones on this object, as a new component would.
    if (!moverWorld) moverWorld.Reset(GetComponent<ItemMoverWorldBase>());
    if (!animator) animator.Reset(GetComponent<engine::Animator>());
    if (moverWorld) moverWorld->OnReached.Subscribe(*this, [this] { OnReached(); });
}

void ItemAnim::OnReached() {
    switch (reachedAnim) {
        case Anim::None:
            return;
        case Anim::Bounce:
            if (animator) animator->SetTrigger(BounceHash);
            return;
        case Anim::Disappear:
            if (animator) animator->SetTrigger(DisappearHash);
            return;
    }
    // Only a cast in code can get here; refusing it keeps the physics step running.
    engine::Log::Error("ItemAnim on '{}': {} is not an animation", name(),
                       static_cast<int>(reachedAnim));
}

void ItemAnim::Disappeared() {
    OnDisappeared.Raise();
    sceneObject().SetActive(false);
}

void ItemAnim::OnDisable() {
    transform().SetLocalScale(engine::Vec3(1.0f));
    reachedAnim = Anim::Bounce;
}

}  // namespace game
