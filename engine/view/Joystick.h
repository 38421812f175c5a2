#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/UI.h"

namespace engine {

enum class JoystickKind { Fixed, Floating };
template <>
struct EnumNames<JoystickKind> {
    static constexpr std::pair<const char*, int> values[] = {{"Fixed", 0}, {"Floating", 1}};
};

// The on-screen stick. Its own rectangle is the touch area; `_background` (a child widget whose
// width is the stick's diameter) shows the ring and `_handle` (a child of the background) the
// knob. A fixed stick stays where it is placed; a floating one appears where the press lands
// and hides when released. Axes are the handle's offset over the ring's radius, each in -1..1,
// 0 inside the dead zone (a share of the radius). While no pointer holds it, a gamepad's left
// stick, or else the arrow keys and WASD, drive the same axes (diagonals have length 1); while
// the gamepad is the player's device, a fixed stick hides its ring and knob.
class Joystick : public Widget {
public:
    static constexpr int ExecutionOrder = -1000;  // keys read before the updates that use the axes

    void Fields(FieldVisitor& f) {
        Widget::Fields(f);
        f("_kind", _kind);
        f("_handleRange", _handleRange);
        f("_deadZone", _deadZone);
        f("_background", _background);
        f("_handle", _handle);
    }

    float Horizontal() const { return _axes.x; }
    float Vertical() const { return _axes.y; }
    Vec2 Direction() const { return _axes; }
    // Axes 0, handle centred, the pointer let go; a floating stick hides its background.
    void Reset();

    JoystickKind kind() const { return _kind; }
    void SetKind(JoystickKind k) { _kind = k; }
    float handleRange() const { return _handleRange; }
    void SetHandleRange(float r) { _handleRange = r; }
    float deadZone() const { return _deadZone; }
    void SetDeadZone(float d) { _deadZone = d; }
    void SetParts(Transform* background, Transform* handle);
    bool held() const { return _pointer >= 0; }

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool inside) override;
    void OnPointerCancel() override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    float Radius() const;
    void SetFromOffset(Vec2 offsetOverRadius);
    void PlaceHandle();
    void ShowRing(bool show);

    JoystickKind _kind = JoystickKind::Fixed;
    float _handleRange = 1.0f;
    float _deadZone = 0.0f;
    ObjPtr<Transform> _background;
    ObjPtr<Transform> _handle;
    Vec2 _axes{0.0f};
    Vec2 _raw{0.0f};  // handle offset over the radius, clamped to length 1
    int _pointer = -1;
    bool _keysDriving = false;  // keys or a gamepad's stick set the axes
    bool _ringShown = true;
};

}  // namespace engine
