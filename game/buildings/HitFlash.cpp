#include "game/buildings/HitFlash.h"

#include "engine/motion/Tween.h"
#include "engine/view/Rendering.h"

namespace game {

namespace {
constexpr engine::Color FlashColor{1.0f, 0.97f, 0.85f, 1.0f};

void Light(engine::Transform& t) {
    if (!t.sceneObject().activeInHierarchy()) return;
    if (engine::MeshRenderer* r = t.sceneObject().GetComponent<engine::MeshRenderer>())
        if (r->enabled()) r->SetTint(FlashColor, 1.0f);
    for (int i = 0; i < t.childCount(); ++i)
        Light(*t.GetChild(i));
}

// A flash leads the renderers still showing what it last wrote: a later flash of the same ones
// takes them over (a second strike starts it over), and a part broken and hidden mid-flash
// still fades, so none keeps a tint for when it shows again.
void Fade(engine::Transform& t, float last, float amount) {
    if (engine::MeshRenderer* r = t.sceneObject().GetComponent<engine::MeshRenderer>())
        if (last > 0.0f && r->tintAmount() == last) r->SetTint(FlashColor, amount);
    for (int i = 0; i < t.childCount(); ++i)
        Fade(*t.GetChild(i), last, amount);
}
}  // namespace

void FlashHit(engine::SceneObject& target) {
    Light(target.transform());
    // One tween for the whole tree, however many renderers it lights.
    engine::Transform* t = &target.transform();  // the tween stops once the target is gone
    engine::Tween::Value(target, 0.85f, 0.0f, FlashSeconds, [t, last = 1.0f](float amount) mutable {
        Fade(*t, last, amount);
        last = amount;
    });
}

}  // namespace game
