#include "engine/render/DrawingScale.h"

#include <algorithm>

namespace engine {

void DrawingScale::Restart(double now) {
    _start = now;
    _frames = 0;
}

bool DrawingScale::OnFrame(double now) {
    const double interval = _last > 0.0 ? now - _last : 0.0;
    _last = now;
    if (interval > GapMilliseconds || interval <= 0.0) {
        Restart(now);
        return false;
    }
    if (++_frames < WindowFrames) return false;
    const double fps = _frames * 1000.0 / (now - _start);
    Restart(now);
    const int last = static_cast<int>(Ladder.size()) - 1;
    if (fps < SlowFps) {
        _goodWindows = 0;
        if (_step == last) return false;
        _floor = _step + 1;  // this step was too slow
        _step = std::min(last, _step + (fps < 40.0 ? 2 : 1));
        return true;
    }
    if (fps < SteadyFps) {
        _goodWindows = 0;
        return false;
    }
    // About ten seconds at 60 fps lets a too-slow step be tried again; two seconds of keeping up
    // earn a step up.
    if (++_goodWindows % 20 == 0) _floor = std::max(0, _floor - 1);
    if (_goodWindows % 4 != 0 || _step == 0 || _step - 1 < _floor) return false;
    --_step;
    return true;
}

}  // namespace engine
