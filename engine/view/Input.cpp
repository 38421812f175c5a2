#include "engine/view/Input.h"

#include "engine/view/UI.h"

namespace engine {

Input::Input(World& world) : _world(world) {
    _queue.reserve(32);
    _processing.reserve(32);
    _pointers.reserve(10);
}

Input& Input::Of(World& world) {
    if (Input* in = world.GetSystem<Input>()) return *in;
    return world.AddSystem<Input>(SystemOrder, world);
}

void Input::PushPointer(const PointerEvent& e) {
    _queue.push_back(e);
}

void Input::SetKey(Key key, bool down) {
    const int i = static_cast<int>(key);
    if (i < 0 || i >= KeyCount) return;
    if (key == Key::Escape && down && !_keys[static_cast<size_t>(i)])
        RequestPause(PauseRequest::Toggle);
    _keys[static_cast<size_t>(i)] = down;
}

void Input::RequestPause(PauseRequest request) {
    if (request == PauseRequest::Open || _pendingPause == PauseRequest::None)
        _pendingPause = request;
}

void Input::SetPadStick(Vec2 axes) {
    _padStick = axes;
    if (axes != Vec2(0.0f)) _padInUse = true;
}

void Input::PressPad(PadButton button) {
    const int i = static_cast<int>(button);
    if (i < 0 || i >= PadButtonCount) return;
    _padPending[static_cast<size_t>(i)] = true;
    _padInUse = true;
}

bool Input::pointerDown(int id) const {
    for (const PointerState& p : _pointers)
        if (p.id == id) return p.down;
    return false;
}

// States are not removed on release, so a lifted pointer still reports its last position. An id
// not seen yet gives (0, 0), which is also a real canvas point.
Vec2 Input::pointerPosition(int id) const {
    for (const PointerState& p : _pointers)
        if (p.id == id) return p.position;
    return Vec2(0.0f);
}

void Input::ReleaseCaptures(const Widget& widget) {
    for (PointerState& p : _pointers)
        if (p.capture == &widget) p.capture.Reset();
}

// Adding a pointer may reallocate the vector and invalidate earlier references. Dispatch calls
// this once, before any handler runs, so its own reference holds.
Input::PointerState& Input::State(int id) {
    for (PointerState& p : _pointers)
        if (p.id == id) return p;
    _pointers.push_back(PointerState{id, false, Vec2(0.0f), {}});
    return _pointers.back();
}

void Input::FrameBegin() {
    _pauseRequest = _pendingPause;
    _pendingPause = PauseRequest::None;
    _padSeen = _padPending;
    _padPending = {};
    // Handlers may push more events; those wait for the next frame.
    _processing.swap(_queue);
    for (const PointerEvent& e : _processing)
        Dispatch(e);
    _processing.clear();
    // After the pointers: a tap this frame may have changed what the pad's press reaches.
    if (_padSeen[static_cast<size_t>(PadButton::South)])
        if (Button* b = Button::PadTarget(_world, PadRole::South)) b->Press();
    if (_padSeen[static_cast<size_t>(PadButton::East)])
        if (Button* b = Button::PadTarget(_world, PadRole::East)) b->Press();
}

void Input::Dispatch(const PointerEvent& e) {
    PointerState& state = State(e.id);
    state.position = e.position;
    switch (e.type) {
        case PointerEvent::Type::Down: {
            _padInUse = false;  // the player has gone back to the screen
            if (Widget* old = state.capture.Get()) old->OnPointerCancel();
            state.down = true;
            Widget* target = Widget::PointerTargetAt(_world, e.position);
            state.capture = target;
            if (target) target->OnPointerDown(e);
            break;
        }
        case PointerEvent::Type::Move:
            if (Widget* w = state.capture.Get()) w->OnPointerDrag(e);
            break;
        case PointerEvent::Type::Up: {
            Widget* w = state.capture.Get();
            state.capture.Reset();
            state.down = false;
            if (w) w->OnPointerUp(e, w->isActiveAndEnabled() && w->Contains(e.position));
            break;
        }
    }
}

}  // namespace engine
