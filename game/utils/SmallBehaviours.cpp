#include "game/utils/SmallBehaviours.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ProcessState.h"

namespace game {

namespace {
struct Quit {
    bool quitting = false;
    bool subscribed = false;
};
}  // namespace

bool ApplicationExt::Quitting() {
    return engine::ProcessWide<Quit>().quitting;
}

void ApplicationExt::GameInit() {
    Quit& quit = engine::ProcessWide<Quit>();
    quit.quitting = false;
    if (quit.subscribed) return;
    quit.subscribed = true;
    engine::World::ApplicationQuitting().Subscribe(
        [] { engine::ProcessWide<Quit>().quitting = true; });
}

void MainCamera::Create() {
    // A camera already set in the field wins over one on this object.
    if (!cam) {
        engine::Camera* own = GetComponent<engine::Camera>();
        cam.Reset(own ? own : &sceneObject().AddComponent<engine::Camera>());
    }
    camera = cam;
}

void ScalerSmooth::SetTargetScale(float value) {
    // Compares with the last target, not the present scale, so repeating a request midway does not
    // restart the tween.
    if (std::fabs(target.x - value) < 0.01f) return;
    // Starting from the present scale lets a new target take over midway without a jump.
    currentScale = transform().localScale();
    t = 0.0f;
    target = engine::Vec3(value);
    SetEnabled(true);
}

void ScalerSmooth::Update() {
    // Content may hold any number; the scaler never divides by less than its minimum.
    t += engine::Time::deltaTime() / std::max(duration, MinDuration);
    // With duration 0.25, after 0.1 s c is 0.4, so a scale going from 1 to 2 stands at 1.4. The
    // clamp keeps a long last frame from overshooting.
    const float c = std::clamp(t, 0.0f, 1.0f);
    transform().SetLocalScale(currentScale + (target - currentScale) * c);
    if (t >= 1.0f) SetEnabled(false);
}

}  // namespace game
