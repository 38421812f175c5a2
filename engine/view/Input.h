#pragma once

#include <array>
#include <vector>

#include "engine/core/Core.h"

namespace engine {

enum class Key { Left, Right, Up, Down, W, A, S, D, Space, Enter, Escape };
inline constexpr int KeyCount = 11;

// Pointer positions are in canvas units: 1080 x 1920 reference, origin bottom-left, y up.
struct PointerEvent {
    enum class Type { Down, Move, Up } type;
    int id;
    Vec2 position;
};

// What the pause action asks for in a frame: Escape toggles the pause (a second press closes it);
// losing the window's focus, or the page being hidden, only opens it.
enum class PauseRequest { None, Toggle, Open };

// A game controller's face buttons the game acts on (Start is the pause key, Escape).
enum class PadButton { South, East };
inline constexpr int PadButtonCount = 2;

// The world's input: the window (or a test, or the bot) feeds it at any time; events wait until
// the next frame's start, where pointer events go to the UI in order: a press goes to the topmost
// pointer-handling widget under it (a button, a joystick), which then receives that pointer's
// moves and its release. Keys are levels, read at any time; presses of Escape, from whatever
// source sets the key, are also the pause action, seen for one frame.
class Input : public WorldSystem {
public:
    static constexpr int SystemOrder = -100;  // first in the frame

    explicit Input(World& world);

    // The world's input system; added on first use.
    static Input& Of(World& world);

    void PushPointer(const PointerEvent& e);
    void SetKey(Key key, bool down);
    bool GetKey(Key key) const { return _keys[static_cast<int>(key)]; }
    // The pointer events waiting for the next frame's dispatch, in order.
    const std::vector<PointerEvent>& pendingPointers() const { return _queue; }

    // The one way into the pause: a press of Escape gives Toggle; RequestPause(Open) is for the
    // window losing focus or being hidden. Read in the frame after the request (Open wins over
    // Toggle when both come in one frame: the player is away).
    void RequestPause(PauseRequest request);
    PauseRequest pauseRequest() const { return _pauseRequest; }

    // Last known position of a pointer and whether it is held.
    bool pointerDown(int id) const;
    Vec2 pointerPosition(int id) const;
    // Releases every captured pointer (a widget being hidden or reset).
    void ReleaseCaptures(const class Widget& widget);

    // A game controller: its left stick (dead zone already applied, length at most 1) and its
    // face buttons. A press is seen for one frame, at the next frame's start. The pad counts as
    // the player's device from its last use until a pointer goes down.
    void SetPadStick(Vec2 axes);
    Vec2 padStick() const { return _padStick; }
    void PressPad(PadButton button);
    bool PadPressed(PadButton button) const { return _padSeen[static_cast<size_t>(button)]; }
    bool padInUse() const { return _padInUse; }

    void FrameBegin() override;

private:
    struct PointerState {
        int id;
        bool down;
        Vec2 position;
        ObjPtr<Widget> capture;
    };
    PointerState& State(int id);
    void Dispatch(const PointerEvent& e);

    World& _world;
    std::array<bool, KeyCount> _keys{};
    PauseRequest _pendingPause = PauseRequest::None;
    PauseRequest _pauseRequest = PauseRequest::None;
    std::vector<PointerEvent> _queue;
    std::vector<PointerEvent> _processing;
    std::vector<PointerState> _pointers;
    Vec2 _padStick{0.0f};
    std::array<bool, PadButtonCount> _padPending{};
    std::array<bool, PadButtonCount> _padSeen{};
    bool _padInUse = false;
};

}  // namespace engine
