#include "game/trigger_zones/BaseSweeper.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/buildings/Obstacle.h"
#include "game/buildings/SomeItem.h"

namespace game {

void BaseSweeper::OnTriggerEnter(engine::Collider& other) {
    if (other.isTrigger()) return;
    engine::SceneObject& o = other.sceneObject();
    if (o.GetComponent<Piece>() || o.GetComponent<ObstaclePiece>()) {
        o.SetActive(false);
        return;
    }
    if (!o.GetComponent<SomeItem>()) return;
    const engine::BoxCollider* zone = GetComponent<engine::BoxCollider>();
    if (!zone) return;
    // The zone's island side is its +z face (the islands lie north of the base).
    const engine::Transform& t = transform();
    const engine::Vec3 half = zone->size() * 0.5f;
    const engine::Vec3 local = t.InverseTransformPoint(o.transform().position());
    const engine::Vec3 back(std::clamp(local.x, zone->center().x - half.x + ReturnMargin,
                                       zone->center().x + half.x - ReturnMargin),
                            std::max(local.y, zone->center().y - half.y + 0.5f),
                            zone->center().z + half.z + ReturnMargin);
    if (engine::Rigidbody* body = o.GetComponent<engine::Rigidbody>()) {
        body->MovePosition(t.TransformPoint(back));
        body->SetVelocity(engine::Vec3(0.0f));
        body->SetAngularVelocity(engine::Vec3(0.0f));
    } else {
        o.transform().SetPosition(t.TransformPoint(back));
    }
}

}  // namespace game
