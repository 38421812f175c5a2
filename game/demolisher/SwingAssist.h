#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "game/demolisher/Ball.h"

namespace engine {
class BoxCollider;
class Rigidbody;
}  // namespace engine

namespace game {

class BuildPart;

// Helps a first swing land: while the wrecking ball passes within `_reach` of a standing part of
// the target building, it is drawn towards the part's nearest point, so that a player who drives
// round the house, past it or into it strikes it without knowing the swing yet. After each
// strike the pull rests for `_rest` seconds, letting the chain draw the ball back, so that the
// next touch is a new strike. Once every part of the target is down it does nothing more. The
// ball stays on its chain: the pull is a force on its body, which the chain still holds.
class SwingAssist final : public engine::Component {
public:
    void Fields(engine::FieldVisitor& f) {
        f("_ball", _ball);
        f("_target", _target);
        f("_reach", _reach, engine::Within{0.0f, 20.0f});
        f("_pull", _pull, engine::Within{0.0f, 500.0f});
        f("_rest", _rest, engine::Within{0.0f, 10.0f});
    }

    // Whether the target still has a standing part to draw the ball to.
    bool Active() const { return _standing; }

protected:
    void Start() override;
    void PhysicsStep() override;

private:
    struct Part {
        engine::ObjPtr<BuildPart> part;
        engine::ObjPtr<engine::BoxCollider> box;
    };
    void Struck(float speed);

    engine::ObjPtr<Ball> _ball;
    engine::ObjPtr<engine::SceneObject> _target;
    float _reach = 4.0f;  // from the ball's centre to the part's surface
    float _pull = 60.0f;  // units per second squared
    float _rest = 0.5f;
    std::vector<Part> _parts;
    engine::ObjPtr<engine::Rigidbody> _body;
    double _restUntil = 0.0;
    bool _standing = false;
};

}  // namespace game
