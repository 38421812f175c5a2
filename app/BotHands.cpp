#include "app/BotHands.h"

#include <algorithm>

#include "app/BotTuning.h"
#include "engine/view/Input.h"

namespace rubble::bot {

using engine::PointerEvent;
using engine::Vec2;

void Hands::Steer(const engine::Joystick* stick, Vec2 direction, float amount) {
    const float len = glm::length(direction);
    if (!stick || !stick->isActiveAndEnabled() || len < 1e-4f) {
        LetGo();
        return;
    }
    const engine::Transform* ring =
        stick->transform().childCount() > 0 ? stick->transform().GetChild(0) : &stick->transform();
    const Vec2 centre(ring->position());
    auto& input = engine::Input::Of(_world);
    if (!_holding) input.PushPointer({PointerEvent::Type::Down, StickFinger, centre});
    _holding = true;
    // Well past the ring for a full deflection; the stick clamps it.
    const float reach = StickReach * std::clamp(amount, StickMinAmount, StickMaxAmount);
    input.PushPointer({PointerEvent::Type::Move, StickFinger, centre + direction / len * reach});
}

void Hands::LetGo() {
    restedSinceCheck = true;
    if (!_holding) return;
    engine::Input::Of(_world).PushPointer({PointerEvent::Type::Up, StickFinger, Vec2(0.0f)});
    _holding = false;
}

void Hands::Tap(const engine::Button& b) {
    const Vec2 at(b.transform().position());
    auto& input = engine::Input::Of(_world);
    input.PushPointer({PointerEvent::Type::Down, TapFinger, at});
    input.PushPointer({PointerEvent::Type::Up, TapFinger, at});
}

}  // namespace rubble::bot
