#include "game/ui/ProgressBarStar.h"

namespace game {

namespace {
constexpr float OvershootScale = 1.5f;
constexpr float OvershootSeconds = 0.5f;
constexpr float SettleSeconds = 0.2f;
}  // namespace

void ProgressBarStar::Create() {
    _rectTransform = &transform();
}

void ProgressBarStar::OnEnable() {
    if (!_rectTransform) return;
    _popIn = engine::Tween::Sequence(world());
    _popIn.Append(engine::Tween::Scale(*_rectTransform, OvershootScale, OvershootSeconds))
        .Append(engine::Tween::Scale(*_rectTransform, 1.0f, SettleSeconds));
}

void ProgressBarStar::OnDisable() {
    if (!_rectTransform) return;
    // A pop-in still running would otherwise go on growing the hidden star.
    _popIn.Kill();
    _rectTransform->SetLocalScale(engine::Vec3(0.0f));
}

}  // namespace game
