#include "game/demolisher/SwingAssist.h"

#include <limits>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/buildings/BuildPart.h"
#include "game/demolisher/Ball.h"

namespace game {

void SwingAssist::Start() {
    Ball* ball = _ball.Get();
    engine::SceneObject* target = _target.Get();
    if (!ball || !target) return;
    _body = ball->GetComponent<engine::Rigidbody>();
    std::vector<BuildPart*> parts;
    target->GetComponentsInChildren(parts, true);
    for (BuildPart* part : parts) {
        if (auto* box = part->GetComponent<engine::BoxCollider>()) _parts.push_back({part, box});
    }
    _standing = _body && !_parts.empty();
    ball->OnStrikeEvent.Subscribe(this, &SwingAssist::Struck);
}

void SwingAssist::Struck(float) {
    _restUntil = world().clock().time + _rest;
}

void SwingAssist::PhysicsStep() {
    if (!_standing) return;
    engine::Rigidbody* body = _body.Get();
    if (!body) {
        _standing = false;
        return;
    }
    const engine::Vec3 at = body->position();
    float nearest = std::numeric_limits<float>::max();
    engine::Vec3 towards(0.0f);
    bool any = false;
    for (const Part& p : _parts) {
        const BuildPart* part = p.part.Get();
        const engine::BoxCollider* box = p.box.Get();
        if (!part || !box || part->_isDestroyed || !part->sceneObject().activeInHierarchy())
            continue;
        any = true;
        // The nearest point of the part's box, found in the box's own space.
        const engine::Transform& t = box->transform();
        const engine::Vec3 half = box->size() * 0.5f;
        const engine::Vec3 local =
            glm::clamp(t.InverseTransformPoint(at), box->center() - half, box->center() + half);
        const engine::Vec3 point = t.TransformPoint(local);
        const float d = glm::distance(at, point);
        if (d < nearest) {
            nearest = d;
            towards = point - at;
        }
    }
    if (!any) {
        _standing = false;
        return;
    }
    if (world().clock().time < _restUntil || nearest > _reach || nearest <= 0.0f) return;
    towards.y = 0.0f;
    const float length = glm::length(towards);
    if (length <= 0.0f) return;
    body->AddForce(towards / length * _pull, engine::ForceMode::Acceleration);
}

}  // namespace game
