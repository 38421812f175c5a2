#pragma once

#include <array>
#include <cstddef>

namespace engine {

// Follows the frame rate, one step of a ladder at a time, so that a device that cannot fill
// every pixel at 60 fps draws fewer. Going down, the world is drawn smaller first (the UI keeps
// every pixel), then the drawing buffer's density falls, then the world shrinks further; going
// up retraces the steps. A step that proved too slow is not tried again for a while, so the
// drawing settles instead of swinging between two steps.
class DrawingScale {
public:
    struct Step {
        float density;  // of the surface's full pixel density
        float world;    // of the drawing buffer's pixels along each axis
    };
    static constexpr std::array<Step, 9> Ladder = {{{1.0f, 1.0f},
                                                    {1.0f, 0.85f},
                                                    {1.0f, 0.7f},
                                                    {0.85f, 0.7f},
                                                    {0.75f, 0.7f},
                                                    {0.65f, 0.7f},
                                                    {0.5f, 0.7f},
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.35f}}};
    static constexpr int WindowFrames = 30;  // frames per verdict
    // Below this a window is too slow; from the other a window keeps up.
    static constexpr double SlowFps = 55.0, SteadyFps = 58.5;
    // A gap longer than this (a hidden page, a loading hitch) says nothing about drawing.
    static constexpr double GapMilliseconds = 250.0;

    // Called at the start of every frame with a clock in milliseconds; true when the frame
    // moves to another step.
    bool OnFrame(double nowMilliseconds);
    const Step& step() const { return Ladder[static_cast<std::size_t>(_step)]; }
    int stepIndex() const { return _step; }

private:
    void Restart(double now);
    int _step = 0;
    int _floor = 0;  // the lowest step index that may be tried again
    double _last = 0.0, _start = 0.0;
    int _frames = 0, _goodWindows = 0;
};

}  // namespace engine
