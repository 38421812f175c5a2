#include "game/core/SeeThrough.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/GameManager.h"
#include "game/demolisher/Demolisher.h"

namespace game {

namespace {
// The sweep aims at the vehicle's upper half and stops short of it, so the ground the vehicle
// stands on is never in the way.
constexpr float AimHeight = 1.0f;
constexpr float StopShort = 1.0f;
constexpr float GroundClearance = 0.15f;
}  // namespace

void SeeThrough::LateUpdate() {
    for (int i = 0; i < _count; ++i)
        _faded[static_cast<size_t>(i)].inTheWay = false;

    const GameManager* gm = GameManager::Instance.Get();
    const Demolisher* vehicle = gm ? gm->Demolisher.Get() : nullptr;
    const engine::Camera* camera = engine::Camera::Main();
    engine::PhysicsWorld* physics = world().GetSystem<engine::PhysicsWorld>();
    if (vehicle && camera && physics && vehicle->sceneObject().activeInHierarchy()) {
        const engine::Transform& body = vehicle->transform();
        const engine::Vec3 from = camera->transform().position();
        const engine::Vec3 to = body.position() + engine::Vec3(0.0f, AimHeight, 0.0f);
        const engine::Vec3 way = to - from;
        const float distance = glm::length(way);
        if (distance > StopShort + _radius) {
            for (const engine::RaycastHit& hit :
                 physics->SphereCastAll(from, _radius, way / distance, distance - StopShort,
                                        engine::AllLayers, engine::QueryTriggers::Ignore)) {
                if (!hit.collider) continue;
                engine::Transform& t = hit.collider->transform();
                if (t.IsChildOf(body)) continue;
                if (hit.point.y < body.position().y + GroundClearance) continue;
                MarkInTheWay(t, 0);
            }
        }
    }
    Fade(engine::Time::unscaledDeltaTime());
}

void SeeThrough::MarkInTheWay(engine::Transform& t, int depth) {
    const engine::SceneObject& o = t.sceneObject();
    if (!o.activeInHierarchy()) return;
    if (engine::MeshRenderer* r = o.GetComponent<engine::MeshRenderer>()) {
        int i = 0;
        while (i < _count && _faded[static_cast<size_t>(i)].renderer.Get() != r)
            ++i;
        if (i == _count) {
            if (_count == MaxFaded) return;  // the rest stay as they are
            _faded[static_cast<size_t>(_count++)] = {r, r->fade(), true};
        }
        _faded[static_cast<size_t>(i)].inTheWay = true;
    }
    // A collider's meshes may hang below it (a building's pieces, a crate's planks).
    if (depth < 2)
        for (int c = 0; c < t.childCount(); ++c)
            MarkInTheWay(*t.GetChild(c), depth + 1);
}

void SeeThrough::Fade(float dt) {
    const float step =
        _fadeSeconds > 0.0f ? (1.0f - _opacity) * dt / _fadeSeconds : 1.0f;  // per frame
    for (int i = 0; i < _count;) {
        Faded& f = _faded[static_cast<size_t>(i)];
        engine::MeshRenderer* r = f.renderer.Get();
        const float target = f.inTheWay ? _opacity : 1.0f;
        f.fade =
            f.fade < target ? std::min(f.fade + step, target) : std::max(f.fade - step, target);
        if (r) r->SetFade(f.fade);
        if (!r || (!f.inTheWay && f.fade >= 1.0f)) {
            f = _faded[static_cast<size_t>(--_count)];
            continue;
        }
        ++i;
    }
}

void SeeThrough::OnDisable() {
    for (int i = 0; i < _count; ++i)
        if (engine::MeshRenderer* r = _faded[static_cast<size_t>(i)].renderer.Get())
            r->SetFade(1.0f);
    _count = 0;
}

}  // namespace game
