#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace engine {
class BallJoint;
class DistanceLimit;
class Rigidbody;
}  // namespace engine

namespace game {

// Keeps the ball's chain in one piece. A link wedged into a wall can be torn off its joint and
// left behind, and the torn joint then holds the ball and the vehicle back for good; when a
// joint of the chain stays parted by more than MaxGap for HoldSteps physics steps, the links and
// the ball are brought back to their rest places behind the vehicle's heading. They glide there
// over a few frames, at most MaxMovePerFrame a frame, through whatever is in the way (held still
// by the guard, with the chain's joints let go meanwhile), and are left at rest.
class ChainGuard final : public engine::Component {
public:
    static constexpr float MaxGap = 1.0f;  // world units between a joint's two anchors
    static constexpr int HoldSteps = 15;
    static constexpr float MaxMovePerFrame = 1.2f;

    void Fields(engine::FieldVisitor& f) { f("_heading", _heading); }

    // How often the chain was put back (the play report and the tests read it).
    int resets() const { return _resets; }
    // Whether the links and the ball are gliding back now.
    bool puttingBack() const { return _puttingBack; }

protected:
    void Create() override;
    void PhysicsStep() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Rest {
        engine::ObjPtr<engine::Rigidbody> body;
        engine::Vec3 position;  // in the chain's frame
        engine::Quat rotation;
        bool kinematic = false;  // as it was before the glide
    };
    float WidestGap() const;
    void PutBack();
    void Release();
    // The chain's frame turned with the vehicle's heading.
    engine::Quat Frame() const;

    // What turns with the vehicle's heading (the root of the vehicle never turns).
    engine::ObjPtr<engine::Transform> _heading;
    engine::Quat _headingToChain{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<Rest> _rest;
    std::vector<engine::ObjPtr<engine::BallJoint>> _joints;
    std::vector<engine::Vec3> _anchors;  // the joints' connected anchors, kept over a glide
    std::vector<engine::ObjPtr<engine::DistanceLimit>> _limits;
    int _partedSteps = 0;
    int _resets = 0;
    bool _puttingBack = false;
    bool _arrived = false;  // every body is at its place: the joints take up again
    int _arrivedSteps = 0;
};

}  // namespace game
