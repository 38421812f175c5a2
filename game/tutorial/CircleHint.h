#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// Moves its object round a circle about the local place it had at its creation, anticlockwise:
// the tutorial's finger drawing on the stick the circle the vehicle should drive.
class CircleHint final : public engine::Component {
public:
    void Fields(engine::FieldVisitor& f) {
        f("_radius", _radius, engine::Within{0.0f, 2000.0f});
        f("_secondsPerTurn", _secondsPerTurn, engine::Within{0.1f, 60.0f});
    }

protected:
    void Create() override;
    void OnEnable() override;
    void Update() override;

private:
    engine::Vec3 _centre{0.0f};
    float _radius = 100.0f;  // in its parent's units (canvas units on the UI)
    float _secondsPerTurn = 2.5f;
    double _since = 0.0;  // real time at which it last showed
};

}  // namespace game
