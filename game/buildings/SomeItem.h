#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/physics/Rigidbody.h"
#include "engine/view/Rendering.h"
#include "game/configs/items/ItemConfigBase.h"
#include "game/gameplay/stack/ItemInterfaces.h"
#include "game/object_pool/PoolObject.h"

namespace game {

// A loot item lying on an island, taken from GameManager::ItemsPool when a building breaks: a
// physical body showing one visual variant of its config, which refuses collection for its
// first second of physics steps. Its object also needs a collider, the item tag and a layer the
// magnetic field sweeps.
class SomeItem : public PoolObject {
public:
    static constexpr float CollectDelay = 1.0f;
    static constexpr float ReadyTolerance = 1e-5f;
    // Well below the ground of every island and of the base: loot down here fell off the edge
    // and can never be reached again.
    static constexpr float LostBelowY = -10.0f;

    void Fields(engine::FieldVisitor& f) {
        f("_meshFilter", _meshFilter);
        f("_meshRenderer", _meshRenderer);
        f("_rigidbody", _rigidbody);
    }

    // True once the item may be collected.
    bool ReadyToCollect() const { return _readyToCollect; }
    // The config last loaded.
    const ItemConfigRef& ItemConfig() const { return _itemConfig; }

    // Gives the item its config and a randomly drawn look, and restarts the collection delay.
    void Load(const ItemConfigRef& itemConfig);
    // Pushes the item up by 5000 and sideways by up to 5000 along each horizontal axis.
    void AddExplosionForce();
    // Takes the mesh filter, renderer and rigid body of its own object.
    void Reset();

protected:
    // The filter, renderer and body are required parts: missing ones are found or added.
    void Create() override;
    void PhysicsStep() override;

private:
    // Back to the pool and off the island's list, at rest.
    void ReturnLost();

    bool _readyToCollect = false;
    engine::ObjPtr<engine::MeshFilter> _meshFilter;
    engine::ObjPtr<engine::MeshRenderer> _meshRenderer;
    engine::ObjPtr<engine::Rigidbody> _rigidbody;
    ItemConfigRef _itemConfig;
    float _readyToCollectTimer = 0.0f;
};

}  // namespace game
