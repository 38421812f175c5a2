#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// A marker hovering over a place, bobbing up and down around the world position it had at its
// scene start; it does not follow a parent that moves later.
class DownLookArrow final : public engine::Component {
public:
    void Fields(engine::FieldVisitor& f) {
        f("_startPos", _startPos);
        f("_time", _time);
        f("_offset", _offset);
        f("_amp", _amp);
        f("_freq", _freq);
    }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Vec3 _startPos{0.0f};  // rest position in world space, taken at scene start
    float _time = 0.0f;            // seconds of bobbing; the scene's value is the start phase
    float _offset = 0.0f;          // current height offset
    float _amp = 0.5f;             // world units
    float _freq = 5.0f;            // radians per second
};

}  // namespace game
