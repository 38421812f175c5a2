#include "game/demolisher/ChainGuard.h"

#include <algorithm>

#include "engine/physics/BallJoint.h"
#include "engine/physics/DistanceLimit.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void ChainGuard::Create() {
    // The rest places are the prefab's: each body is a direct child of the chain.
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::Transform* child = transform().GetChild(i);
        engine::SceneObject& o = child->sceneObject();
        if (auto* body = o.GetComponent<engine::Rigidbody>())
            _rest.push_back({body, child->localPosition(), child->localRotation()});
        if (auto* joint = o.GetComponent<engine::BallJoint>()) _joints.emplace_back(joint);
        if (auto* limit = o.GetComponent<engine::DistanceLimit>()) _limits.emplace_back(limit);
    }
    if (const engine::Transform* heading = _heading.Get())
        _headingToChain = glm::inverse(heading->rotation()) * transform().rotation();
}

engine::Quat ChainGuard::Frame() const {
    const engine::Transform* heading = _heading.Get();
    return heading ? heading->rotation() * _headingToChain : transform().rotation();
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
    if (_puttingBack) {
        // The joints take up again once the physics has the bodies where the glide left them:
        // a joint made before that would pin a link to where it was a frame ago.
        if (_arrived && ++_arrivedSteps >= 2) Release();
        return;
    }
    _partedSteps = WidestGap() > MaxGap ? _partedSteps + 1 : 0;
    if (_partedSteps < HoldSteps) return;
    _partedSteps = 0;
    PutBack();
}

void ChainGuard::PutBack() {
    ++_resets;
    _puttingBack = true;
    _arrived = false;
    _arrivedSteps = 0;
    // Held by the guard alone while they glide: the joints would drag the vehicle to them.
    for (Rest& rest : _rest) {
        engine::Rigidbody* body = rest.body.Get();
        if (!body) continue;
        rest.kinematic = body->isKinematic();
        body->SetIsKinematic(true);
    }
    _anchors.clear();
    for (const auto& joint : _joints) {
        _anchors.push_back(joint ? joint->connectedAnchor() : engine::Vec3(0.0f));
        if (joint) joint->SetEnabled(false);
    }
    for (const auto& limit : _limits)
        if (limit) limit->SetEnabled(false);
}

void ChainGuard::Update() {
    if (!_puttingBack || _arrived) return;
    const engine::Quat frame = Frame();
    const engine::Vec3 origin = transform().position();
    bool arrived = true;
    for (const Rest& rest : _rest) {
        engine::Rigidbody* body = rest.body.Get();
        if (!body) continue;
        const engine::Vec3 at = body->transform().position();
        const engine::Vec3 to = origin + frame * rest.position;
        const engine::Vec3 way = to - at;
        const float length = glm::length(way);
        if (length > MaxMovePerFrame) {
            body->MovePosition(at + way * (MaxMovePerFrame / length));
            arrived = false;
        } else {
            body->MovePosition(to);
        }
        body->MoveRotation(frame * rest.rotation);
    }
    _arrived = arrived;
}

void ChainGuard::Release() {
    _puttingBack = false;
    for (const Rest& rest : _rest) {
        engine::Rigidbody* body = rest.body.Get();
        if (!body) continue;
        body->SetIsKinematic(rest.kinematic);
        body->SetVelocity(engine::Vec3(0.0f));
        body->SetAngularVelocity(engine::Vec3(0.0f));
    }
    // Each joint keeps its anchors: it would otherwise take them from where its bodies lie.
    for (size_t i = 0; i < _joints.size(); ++i) {
        engine::BallJoint* joint = _joints[i].Get();
        if (!joint) continue;
        if (i < _anchors.size()) joint->SetConnectedAnchor(_anchors[i]);
        joint->SetEnabled(true);
    }
    for (const auto& limit : _limits)
        if (limit) limit->SetEnabled(true);
}

void ChainGuard::OnDisable() {
    if (_puttingBack) Release();
}

}  // namespace game
