#include "game/buildings/Obstacle.h"

#include "engine/physics/Collision.h"
#include "game/core/Tags.h"

namespace game {

void ObstaclePiece::Create() {
    _collider.Reset(GetComponent<engine::MeshCollider>());
}

void ObstaclePiece::Inhumation() {
    // With the default delays the collider goes at 2 s and the object at 3 s, since the second
    // wait begins only when the first has ended.
    StartRoutine(SetColliderDisableWithDelay(ColliderDelay, ObjectDelay));
}

// Rebuilds both lists from scratch, one entry per object: a root with four children gives five
// entries in each. An object without the component still adds an empty handle, which BreakApart
// skips, so PieceCount counts objects visited and not pieces found. Grandchildren are not visited.
void Obstacle::Create() {
    _rigidbodies.clear();
    _obstaclePieces.clear();
    const engine::Transform& root = transform();
    _rigidbodies.reserve(static_cast<size_t>(root.childCount()) + 1);
    _obstaclePieces.reserve(static_cast<size_t>(root.childCount()) + 1);
    _rigidbodies.emplace_back(GetComponent<engine::Rigidbody>());
    _obstaclePieces.emplace_back(GetComponent<ObstaclePiece>());
    for (int i = 0; i < root.childCount(); ++i) {
        const engine::SceneObject& child = root.GetChild(i)->sceneObject();
        _rigidbodies.emplace_back(child.GetComponent<engine::Rigidbody>());
        _obstaclePieces.emplace_back(child.GetComponent<ObstaclePiece>());
    }
    if (_isSpecific) _boxCollider.Reset(GetComponent<engine::BoxCollider>());
}

void Obstacle::OnCollisionEnter(const engine::Collision& collision) {
    const engine::Collider* other = collision.collider;
    if (!other) return;
    // Contacts with anything else, such as the ground or another obstacle, leave the pieces
    // kinematic.
    if (other->CompareTag(Tags::Player) || other->CompareTag(Tags::Ball)) BreakApart();
}

void Obstacle::BreakApart() {
    for (const auto& handle : _rigidbodies) {
        if (engine::Rigidbody* body = handle.Get()) body->SetIsKinematic(false);
        if (_isSpecific)
            if (engine::BoxCollider* blocker = _boxCollider.Get()) blocker->SetEnabled(false);
    }
    // Each piece owns its burial, so a piece switched off early takes only its own routines.
    for (const auto& handle : _obstaclePieces)
        if (ObstaclePiece* piece = handle.Get()) piece->Inhumation();
}

void Piece::OnEnable() {
    _collider.Reset(GetComponent<engine::BoxCollider>());
    // The collider goes 3 s after enabling and the object at 4.5 s.
    StartRoutine(SetColliderDisableWithDelay(ColliderDelay, ObjectDelay));
}

}  // namespace game
