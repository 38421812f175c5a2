#include "game/tutorial/CircleHint.h"

#include <cmath>

namespace game {

void CircleHint::Create() {
    _centre = transform().localPosition();
}

void CircleHint::OnEnable() {
    // Each showing starts on the circle's bottom, where a drawn circle starts heading right.
    _since = world().clock().unscaledTime;
    transform().SetLocalPosition(_centre + engine::Vec3(0.0f, -_radius, 0.0f));
}

void CircleHint::Update() {
    const double turns = (world().clock().unscaledTime - _since) / _secondsPerTurn;
    const double angle =
        2.0 * 3.14159265358979 * (turns - std::floor(turns)) - 3.14159265358979 / 2;
    transform().SetLocalPosition(_centre + engine::Vec3(static_cast<float>(std::cos(angle)),
                                                        static_cast<float>(std::sin(angle)), 0.0f) *
                                               _radius);
}

}  // namespace game
