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

// The world's input: the window (or a test, or the bot) feeds it at any time; events wait until
// the next frame's start, where pointer events go to the UI in order: a press goes to the topmost
// pointer-handling widget under it (a button, a joystick), which then receives that pointer's
// moves and its release. Keys are levels, read at any time.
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

    // Last known position of a pointer and whether it is held.
    bool pointerDown(int id) const;
    Vec2 pointerPosition(int id) const;
    // Releases every captured pointer (a widget being hidden or reset).
    void ReleaseCaptures(const class Widget& widget);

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
    std::vector<PointerEvent> _queue;
    std::vector<PointerEvent> _processing;
    std::vector<PointerState> _pointers;
};

}  // namespace engine
