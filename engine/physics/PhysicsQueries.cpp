// Queries: ray and sphere casts, sphere and box overlaps.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::FromBt;
using detail::InfoOf;
using detail::PhysicsObjectInfo;
using detail::ToBt;

bool PhysicsWorld::QueryAccepts(const Collider& c, int layerMask, QueryTriggers t) const {
    if ((LayerBit(c.sceneObject().layer()) & layerMask) == 0) return false;
    if (!c.isTrigger()) return true;
    return t == QueryTriggers::Collide || (t == QueryTriggers::UseGlobal && _queriesHitTriggers);
}

namespace {

bool ObjectMayMatch(const btBroadphaseProxy* proxy, int layerMask, bool hitTriggers) {
    const auto* info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!info || !info->hasShape) return false;
    if ((info->layers & static_cast<uint32_t>(layerMask)) == 0) return false;
    return hitTriggers || !info->trigger;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           int layerMask, RaycastHit& hit, QueryTriggers triggers,
                           QueryBodies bodies) {
    FlushPending();
    const float length = glm::length(direction);
    if (!(length > 1e-6f) || !(maxDistance > 0.0f)) return false;
    const Vec3 dir = direction / length;
    const float distance = std::min(maxDistance, 1e5f);  // keeps Bullet's ray well-conditioned

    struct Nearest final : btCollisionWorld::RayResultCallback {
        const PhysicsWorld* world;
        int mask;
        QueryTriggers triggers;
        bool hitTriggers;
        bool staticOnly;
        Collider* collider = nullptr;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ObjectMayMatch(proxy, mask, hitTriggers)) return false;
            return !staticOnly ||
                   !InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject))->body;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            // Compound children come with their index; a mesh's triangles with theirs.
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = world->ColliderOf(r.m_collisionObject, child);
            if (!c || !world->QueryAccepts(*c, mask, triggers)) return m_closestHitFraction;
            collider = c;
            m_collisionObject = r.m_collisionObject;
            m_closestHitFraction = r.m_hitFraction;
            normal = normalInWorld
                         ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return m_closestHitFraction;
        }
    } ray;
    ray.world = this;
    ray.mask = layerMask;
    ray.triggers = triggers;
    ray.hitTriggers = triggers == QueryTriggers::Collide ||
                      (triggers == QueryTriggers::UseGlobal && _queriesHitTriggers);
    ray.staticOnly = bodies == QueryBodies::Ignore;
    const Vec3 end = origin + dir * distance;
    _dynamics->rayTest(ToBt(origin), ToBt(end), ray);
    if (!ray.collider) return false;
    const float fraction = ray.m_closestHitFraction;
    const Vec3 normal = ray.normal.length2() > 1e-12f ? FromBt(ray.normal.normalized()) : -dir;
    hit =
        RaycastHit{ray.collider, origin + dir * (distance * fraction), normal, distance * fraction};
    return true;
}

std::span<const RaycastHit> PhysicsWorld::SphereCastAll(const Vec3& origin, float radius,
                                                        const Vec3& direction, float maxDistance,
                                                        int layerMask, QueryTriggers triggers) {
    FlushPending();
    _hits.clear();
    const float length = glm::length(direction);
    if (!(length > 1e-6f) || !(maxDistance >= 0.0f) || !(radius >= 0.0f)) return {};
    const Vec3 dir = direction / length;
    const float distance = std::min(maxDistance, 1e5f);  // keeps Bullet's sweep well-conditioned
    const float r = std::max(radius, 1e-4f);
    const bool hitTriggers = triggers == QueryTriggers::Collide ||
                             (triggers == QueryTriggers::UseGlobal && _queriesHitTriggers);

    // A sweep reports what it runs into, not what it starts inside: those come from a contact
    // test at the origin first.
    _impl->querySphere.setUnscaledRadius(r);
    btCollisionObject& start = _impl->queryObject;
    start.setCollisionShape(&_impl->querySphere);
    start.setWorldTransform(ToBt(origin, QuatIdentity()));
    const int inside = RunOverlap(start, layerMask, triggers, _castStart);
    for (int i = 0; i < inside; ++i)
        _hits.push_back(RaycastHit{_castStart[static_cast<size_t>(i)], Vec3(0.0f), -dir, 0.0f});
    const size_t startHits = _hits.size();
    if (distance <= 0.0f) return _hits;

    struct Sweep final : btCollisionWorld::ConvexResultCallback {
        const PhysicsWorld* world;
        int mask;
        QueryTriggers triggers;
        bool hitTriggers;
        float distance;
        size_t startHits;
        std::vector<RaycastHit>* out;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ObjectMayMatch(proxy, mask, hitTriggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                 bool normalInWorld) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = world->ColliderOf(r.m_hitCollisionObject, child);
            if (!c || !world->QueryAccepts(*c, mask, triggers)) return m_closestHitFraction;
            for (size_t i = 0; i < startHits; ++i)
                if ((*out)[i].collider == c) return m_closestHitFraction;
            const btVector3 n =
                normalInWorld
                    ? r.m_hitNormalLocal
                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            out->push_back(
                RaycastHit{c, FromBt(r.m_hitPointLocal), FromBt(n), r.m_hitFraction * distance});
            // Leaving the closest fraction at 1 makes Bullet report every hit, not the nearest.
            return m_closestHitFraction;
        }
    } sweep;
    sweep.world = this;
    sweep.mask = layerMask;
    sweep.triggers = triggers;
    sweep.hitTriggers = hitTriggers;
    sweep.distance = distance;
    sweep.startHits = startHits;
    sweep.out = &_hits;
    _impl->querySphere.setUnscaledRadius(r);
    const btTransform from = ToBt(origin, QuatIdentity());
    const btTransform to = ToBt(origin + dir * distance, QuatIdentity());
    _dynamics->convexSweepTest(&_impl->querySphere, from, to, sweep);
    return _hits;
}

int PhysicsWorld::RunOverlap(btCollisionObject& query, int layerMask, QueryTriggers triggers,
                             std::array<Collider*, OverlapBufferSize>& out) {
    struct Collect final : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld* world = nullptr;
        const btCollisionObject* query = nullptr;
        int mask = AllLayers;
        QueryTriggers triggers = QueryTriggers::UseGlobal;
        bool hitTriggers = true;
        std::array<Collider*, OverlapBufferSize>* out = nullptr;
        int count = 0;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ObjectMayMatch(proxy, mask, hitTriggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int i0, const btCollisionObjectWrapper* w1, int, int i1) override {
            if (cp.getDistance() > 0.0f) return 0;
            const bool queryFirst = w0->getCollisionObject() == query;
            Collider* c =
                world->ColliderOf(queryFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                  queryFirst ? i1 : i0);
            if (!c || !world->QueryAccepts(*c, mask, triggers)) return 0;
            for (int k = 0; k < count; ++k)
                if ((*out)[static_cast<size_t>(k)] == c) return 0;
            if (count < OverlapBufferSize) (*out)[static_cast<size_t>(count++)] = c;
            return 0;
        }
    } collect;
    collect.world = this;
    collect.query = &query;
    collect.mask = layerMask;
    collect.triggers = triggers;
    collect.hitTriggers = triggers == QueryTriggers::Collide ||
                          (triggers == QueryTriggers::UseGlobal && _queriesHitTriggers);
    collect.out = &out;
    _dynamics->contactTest(&query, collect);
    return collect.count;
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int layerMask,
                                QueryTriggers triggers) {
    FlushPending();
    if (!(radius >= 0.0f)) return 0;
    _impl->querySphere.setUnscaledRadius(std::max(radius, 1e-4f));
    btCollisionObject& q = _impl->queryObject;
    q.setCollisionShape(&_impl->querySphere);
    q.setWorldTransform(ToBt(center, QuatIdentity()));
    return RunOverlap(q, layerMask, triggers, _overlap);
}

int PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                             int layerMask, QueryTriggers triggers) {
    FlushPending();
    const Vec3 h = glm::max(glm::abs(halfExtents), Vec3(1e-4f));
    _impl->queryBox.emplace(ToBt(h));
    // The box's margin lies inside its extents; keep it small against thin boxes.
    _impl->queryBox->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
    btCollisionObject& q = _impl->queryObject;
    q.setCollisionShape(&*_impl->queryBox);
    q.setWorldTransform(ToBt(center, orientation));
    return RunOverlap(q, layerMask, triggers, _overlap);
}

}  // namespace engine
