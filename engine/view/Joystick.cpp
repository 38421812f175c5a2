#include "engine/view/Joystick.h"

#include <cmath>

namespace engine {

void Joystick::SetParts(Transform* background, Transform* handle) {
    _background = background;
    _handle = handle;
}

// Half the ring's width in world scale, to match pointer positions. Without a background widget,
// half the shorter side of the touch area is used.
float Joystick::Radius() const {
    if (Transform* bg = _background.Get()) {
        if (const Widget* w = bg->sceneObject().GetComponent<Widget>())
            return 0.5f * w->size().x * std::abs(bg->lossyScale().x);
    }
    return 0.5f * std::min(size().x, size().y) * std::abs(transform().lossyScale().x);
}

// Takes an offset in radii: (3, 4) has length 5 and becomes (0.6, 0.8). The dead zone cuts off
// without rescaling, so with 0.2 a length of 0.19 gives 0 and 0.21 gives 0.21.
void Joystick::SetFromOffset(Vec2 offset) {
    const float length = glm::length(offset);
    _raw = length > 1.0f ? offset / length : offset;
    _axes = length > _deadZone ? _raw : Vec2(0.0f);
    PlaceHandle();
}

void Joystick::PlaceHandle() {
    Transform* handle = _handle.Get();
    Transform* bg = _background.Get();
    if (!handle) return;
    // The handle is a child of the background, so its offset is in the background's units.
    float localRadius = 0.5f * size().x;
    if (bg)
        if (const Widget* w = bg->sceneObject().GetComponent<Widget>())
            localRadius = 0.5f * w->size().x;
    // Uses _axes rather than _raw, so the knob rests at the centre inside the dead zone. With a
    // ring 200 wide, range 1 and axes (0.6, 0.8), it sits at (60, 80).
    const Vec2 offset = _axes * localRadius * _handleRange;
    handle->SetLocalPosition(Vec3(offset.x, offset.y, handle->localPosition().z));
}

void Joystick::Reset() {
    _axes = _raw = Vec2(0.0f);
    _pointer = -1;
    _keysDriving = false;
    PlaceHandle();
    if (_kind == JoystickKind::Floating)
        if (Transform* bg = _background.Get()) bg->sceneObject().SetActive(false);
    // Stops further moves of a finger still on the screen from reaching this stick. GetSystem is
    // used so that a reset does not create an Input.
    if (Input* input = world().GetSystem<Input>()) input->ReleaseCaptures(*this);
}

void Joystick::OnPointerDown(const PointerEvent& e) {
    // The latest press takes over. An earlier finger may still be captured by this stick, but its
    // drags and release fail the id check.
    _pointer = e.id;
    _keysDriving = false;
    if (_kind == JoystickKind::Floating) {
        if (Transform* bg = _background.Get()) {
            const Vec3 p = bg->position();
            bg->SetPosition(Vec3(e.position.x, e.position.y, p.z));
            bg->sceneObject().SetActive(true);
        }
    }
    // A floating stick has just been centred on the press, so this gives zero axes; a fixed one
    // deflects at once by the distance from its centre.
    OnPointerDrag(e);
}

void Joystick::OnPointerDrag(const PointerEvent& e) {
    if (e.id != _pointer) return;
    const Transform* bg = _background.Get();
    const Vec3 centre = bg ? bg->position() : transform().position();
    const float radius = Radius();
    // Written as a negation so that NaN is rejected along with zero, before the division.
    if (!(radius > 0.0f)) return;
    SetFromOffset((e.position - Vec2(centre)) / radius);
}

void Joystick::OnPointerUp(const PointerEvent& e, bool) {
    if (e.id == _pointer) Reset();
}

void Joystick::OnPointerCancel() {
    Reset();
}

void Joystick::Start() {
    if (_kind == JoystickKind::Floating)
        if (Transform* bg = _background.Get()) bg->sceneObject().SetActive(false);
}

void Joystick::Update() {
    const Input* input = world().GetSystem<Input>();
    if (input) ShowRing(!input->padInUse());
    if (_pointer >= 0) return;
    if (!input) return;
    if (input->padStick() != Vec2(0.0f)) {
        // A gamepad's stick already has its dead zone: its axes pass as they are.
        _raw = _axes = input->padStick();
        _keysDriving = true;
        PlaceHandle();
        return;
    }
    auto held = [input](Key a, Key b) { return input->GetKey(a) || input->GetKey(b); };
    const Vec2 keys(static_cast<float>(held(Key::Right, Key::D)) - held(Key::Left, Key::A),
                    static_cast<float>(held(Key::Up, Key::W)) - held(Key::Down, Key::S));
    if (keys != Vec2(0.0f)) {
        SetFromOffset(keys / glm::length(keys));
        _keysDriving = true;
    } else if (_keysDriving) {
        _keysDriving = false;
        _axes = _raw = Vec2(0.0f);
        PlaceHandle();
    }
}

void Joystick::ShowRing(bool show) {
    // A floating stick shows itself only while held, which a gamepad never does.
    if (_kind != JoystickKind::Fixed || show == _ringShown) return;
    _ringShown = show;
    if (Transform* bg = _background.Get()) bg->sceneObject().SetActive(show);
}

void Joystick::OnDisable() {
    Reset();
}

}  // namespace engine
