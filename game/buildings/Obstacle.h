#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace game {

// What both piece kinds do when buried: after `time` seconds of real time the collider goes, so
// the piece sinks through the ground, and `offTime` seconds later its object switches off.
template <class ColliderT>
class BuriedPiece : public engine::Component {
protected:
    engine::Routine SetColliderDisableWithDelay(float time, float offTime) {
        co_await engine::WaitRealSeconds(time);
        if (ColliderT* collider = _collider.Get()) collider->SetEnabled(false);
        StartRoutine(SetObjectDisableWithDelay(offTime));
    }
    engine::Routine SetObjectDisableWithDelay(float time) {
        co_await engine::WaitRealSeconds(time);
        sceneObject().SetActive(false);
    }

    engine::ObjPtr<ColliderT> _collider;
};

// One rigid piece of an obstacle. Once its obstacle is struck (or Inhumation is called) it
// waits 2 s of real time, drops its mesh collider so that it sinks through the ground, and
// switches its object off 1 s later.
class ObstaclePiece final : public BuriedPiece<engine::MeshCollider> {
public:
    static constexpr float ColliderDelay = 2.0f;
    static constexpr float ObjectDelay = 1.0f;

    // Starts the burial of this piece. Every call starts another one; the first to switch the
    // object off ends them all.
    void Inhumation();

protected:
    void Create() override;
};

// An obstacle of kinematic pieces that stands still until the vehicle or the wrecking ball
// touches it: then every piece goes dynamic and buries itself. It drops no loot and does not
// count towards the island's progress. The root and each direct child are expected to carry a
// rigid body and an ObstaclePiece; an object without one is skipped.
class Obstacle final : public engine::Component {
public:
    void Fields(engine::FieldVisitor& f) { f("_isSpecific", _isSpecific); }

    int PieceCount() const { return static_cast<int>(_obstaclePieces.size()); }

protected:
    void Create() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void BreakApart();

    // The root carries a box collider that blocks the way until the obstacle is struck.
    bool _isSpecific = false;
    std::vector<engine::ObjPtr<engine::Rigidbody>> _rigidbodies;  // root first, then children
    std::vector<engine::ObjPtr<ObstaclePiece>> _obstaclePieces;   // root first, then children
    engine::ObjPtr<engine::BoxCollider> _boxCollider;
};

// A fragment of a broken building part. Every time it is enabled it waits 3 s of real time,
// drops its box collider so that it sinks through the ground, and switches its object off 1.5 s
// later. Deactivation cancels the wait; the next activation starts a new one.
class Piece final : public BuriedPiece<engine::BoxCollider> {
public:
    static constexpr float ColliderDelay = 3.0f;
    static constexpr float ObjectDelay = 1.5f;

protected:
    void OnEnable() override;
};

}  // namespace game
