#include "game/buildings/HitFlash.h"

#include "engine/motion/Tween.h"
#include "engine/view/Rendering.h"

namespace game {

namespace {
constexpr engine::Color FlashColor{1.0f, 0.97f, 0.85f, 1.0f};

void Flash(engine::MeshRenderer& renderer) {
    renderer.SetTint(FlashColor, 1.0f);
    engine::MeshRenderer* r = &renderer;  // the tween stops once the renderer is gone
    engine::Tween::Value(renderer, 0.85f, 0.0f, FlashSeconds,
                         [r](float amount) { r->SetTint(FlashColor, amount); });
}

void FlashTree(engine::Transform& t) {
    if (!t.sceneObject().activeInHierarchy()) return;
    if (engine::MeshRenderer* r = t.sceneObject().GetComponent<engine::MeshRenderer>())
        if (r->enabled()) Flash(*r);
    for (int i = 0; i < t.childCount(); ++i)
        FlashTree(*t.GetChild(i));
}
}  // namespace

void FlashHit(engine::SceneObject& target) {
    FlashTree(target.transform());
}

}  // namespace game
