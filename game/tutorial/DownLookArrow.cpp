/*
 * Sets the height each frame from the stored start position, so the bobbing never accumulates
 * drift.
 */
#include "game/tutorial/DownLookArrow.h"

#include <cmath>

namespace game {

void DownLookArrow::Start() {
    _startPos = transform().position();
}

void DownLookArrow::Update() {
    _time += engine::Time::deltaTime();
    // With _freq at 5, one full bob takes 2π/5, about 1.26 seconds.
    _offset = _amp * std::sin(_time * _freq);
    transform().SetPosition(engine::Vec3(_startPos.x, _startPos.y + _offset, _startPos.z));
}

}  // namespace game
