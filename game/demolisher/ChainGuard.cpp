#include "game/demolisher/ChainGuard.h"

#include <algorithm>

#include "engine/physics/BallJoint.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void ChainGuard::Create() {
    // The rest places are the prefab's: each body is a direct child of the chain.
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::Transform* child = transform().GetChild(i);
        if (auto* body = child->sceneObject().GetComponent<engine::Rigidbody>())
            _rest.push_back({body, child->localPosition(), child->localRotation()});
        if (auto* joint = child->sceneObject().GetComponent<engine::BallJoint>())
            _joints.emplace_back(joint);
    }
}

float ChainGuard::WidestGap() const {
    float widest = 0.0f;
    for (const auto& ref : _joints) {
        const engine::BallJoint* joint = ref.Get();
        const engine::Rigidbody* other = joint ? joint->connectedBody() : nullptr;
        if (!joint || !other || !joint->enabled()) continue;
        const engine::Vec3 own = joint->transform().TransformPoint(joint->anchor());
        const engine::Vec3 theirs = other->transform().TransformPoint(joint->connectedAnchor());
        widest = std::max(widest, glm::distance(own, theirs));
    }
    return widest;
}

void ChainGuard::PhysicsStep() {
    _partedSteps = WidestGap() > MaxGap ? _partedSteps + 1 : 0;
    if (_partedSteps < HoldSteps) return;
    _partedSteps = 0;
    PutBack();
}

void ChainGuard::PutBack() {
    ++_resets;
    const engine::Quat turn = transform().rotation();
    for (const Rest& rest : _rest) {
        engine::Rigidbody* body = rest.body.Get();
        if (!body) continue;
        body->MovePosition(transform().TransformPoint(rest.position));
        body->MoveRotation(turn * rest.rotation);
        body->SetVelocity(engine::Vec3(0.0f));
        body->SetAngularVelocity(engine::Vec3(0.0f));
    }
}

}  // namespace game
