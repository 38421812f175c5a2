#include "game/trigger_zones/BaseSweeper.h"

#include "engine/physics/Collider.h"
#include "game/buildings/Obstacle.h"
#include "game/buildings/SomeItem.h"

namespace game {

void BaseSweeper::OnTriggerEnter(engine::Collider& other) {
    if (other.isTrigger()) return;
    engine::SceneObject& o = other.sceneObject();
    if (SomeItem* loot = o.GetComponent<SomeItem>()) {
        loot->Put();
        if (o.activeSelf()) o.SetActive(false);  // loot from no pool
    } else if (o.GetComponent<Piece>() || o.GetComponent<ObstaclePiece>())
        o.SetActive(false);
}

}  // namespace game
