#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/physics/Registry.h"

class btDiscreteDynamicsWorld;

namespace engine {

class PhysicsWorld;
class Rigidbody;

// Keeps an anchor on this object's rigid body within `maxDistance` of an anchor on the connected
// body: a rope, not a rod, so any shorter distance is free. The limit is a unilateral row in
// Bullet's solver (it holds back a body whose velocity is set every step), and a stretch the
// solver leaves past Tolerance is taken out after the step, so the distance never grows past it.
// Anchors are in their own object's local space.
class DistanceLimit final : public Component {
public:
    // Share of the limit the distance may pass it by after a step before it is pulled back.
    static constexpr float Tolerance = 0.02f;

    DistanceLimit();
    // Clones copy the settings only.
    DistanceLimit(const DistanceLimit& other);
    ~DistanceLimit() override;

    void Fields(FieldVisitor& f) {
        f("_connectedBody", _connectedBody);
        f("_anchor", _anchor);
        f("_connectedAnchor", _connectedAnchor);
        f("_maxDistance", _maxDistance);
        f("_maxForce", _maxForce);
        f("_enableCollision", _enableCollision);
    }

    Rigidbody* connectedBody() const { return _connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body) { _connectedBody = body; }
    Vec3 anchor() const { return _anchor; }
    void SetAnchor(const Vec3& a) { _anchor = a; }
    Vec3 connectedAnchor() const { return _connectedAnchor; }
    void SetConnectedAnchor(const Vec3& a) { _connectedAnchor = a; }
    float maxDistance() const { return _maxDistance; }
    void SetMaxDistance(float d) { _maxDistance = d; }
    // The most the limit pulls with in the solver, in newtons; 0 for no bound. Past it the
    // distance is still held, by dragging both bodies together after the step whatever lies in
    // the way, so a snagged body comes free instead of holding the other for good.
    float maxForce() const { return _maxForce; }
    void SetMaxForce(float f) { _maxForce = f; }

    // Whether the two bodies still collide with each other (as a joint's bodies, by default not).
    bool enableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool on) { _enableCollision = on; }

    // The distance between the two anchors now (0 without a connected body).
    float CurrentDistance() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    struct Row;
    // Around one Bullet step: the solver row goes in before it and out after it, so no Bullet
    // state outlives a step (a body may leave the world between steps).
    void BeforeStep(btDiscreteDynamicsWorld& dynamics);
    void AfterStep(btDiscreteDynamicsWorld& dynamics);

    ObjPtr<Rigidbody> _connectedBody;
    Vec3 _anchor{0.0f};
    Vec3 _connectedAnchor{0.0f};
    float _maxDistance = 1.0f;
    float _maxForce = 0.0f;
    bool _enableCollision = false;

    // Never copied. PhysicsWorld sets _world and _limitSlot when the limit registers and clears
    // them when it leaves; _row is the limit's own, used only in its step calls.
    PhysicsWorld* _world = nullptr;
    std::unique_ptr<Row> _row;
    detail::RegistrySlot _limitSlot;
};

}  // namespace engine
