#pragma once

#include <vector>

#include "engine/core/Core.h"

namespace engine {
class BallJoint;
class Rigidbody;
}  // namespace engine

namespace game {

// Keeps the ball's chain in one piece. A link wedged into a wall can be torn off its joint and
// left behind, and the torn joint then holds the ball and the vehicle back for good; when a
// joint of the chain stays parted by more than MaxGap for HoldSteps physics steps, the links and
// the ball are put back in their rest places behind the vehicle, at rest.
class ChainGuard final : public engine::Component {
public:
    static constexpr float MaxGap = 1.0f;  // world units between a joint's two anchors
    static constexpr int HoldSteps = 15;

    // How often the chain was put back (the play report and the tests read it).
    int resets() const { return _resets; }

protected:
    void Create() override;
    void PhysicsStep() override;

private:
    struct Rest {
        engine::ObjPtr<engine::Rigidbody> body;
        engine::Vec3 position;  // in the chain's frame
        engine::Quat rotation;
    };
    float WidestGap() const;
    void PutBack();

    std::vector<Rest> _rest;
    std::vector<engine::ObjPtr<engine::BallJoint>> _joints;
    int _partedSteps = 0;
    int _resets = 0;
};

}  // namespace game
