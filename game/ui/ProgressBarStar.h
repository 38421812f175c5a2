#pragma once

#include "engine/core/Core.h"
#include "engine/motion/Tween.h"

namespace game {

// One star of the progress bar. The in-game menu switches it on and off: switched on, it pops
// in with an overshoot; switched off, it is reset to nothing.
class ProgressBarStar final : public engine::Component {
protected:
    void Create() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::ObjPtr<engine::Transform> _rectTransform;  // the star's own transform
    engine::TweenHandle _popIn;
};

}  // namespace game
