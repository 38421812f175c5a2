#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/Rendering.h"
#include "game/configs/items/ItemConfigBase.h"
#include "game/gameplay/stack/ItemInterfaces.h"
#include "game/gameplay/stack/item/utils/ItemAnim.h"
#include "game/gameplay/stack/item/utils/ItemMover.h"
#include "game/object_pool/PoolObject.h"

namespace game {

// The visible stack item that stacks, receivers and sources pass around: shows the mesh of its
// config, remembers the receiver it was last given to, and moves to its slot under that
// receiver's container by a local glide or an arc flight, with an animation when a flight ends.
// The movers, the animation and its animator sit on the item's own object.
class ItemBase : public PoolObject {
public:
    void Fields(engine::FieldVisitor& f) {
        f("meshFilter", meshFilter);
        f("meshRenderer", meshRenderer);
        f("moverLocal", moverLocal);
        f("moverTransform", moverTransform);
        f("itemAnim", itemAnim);
    }

    game::ItemAnim* ItemAnim() const { return itemAnim.Get(); }
    // Height of the loaded variant's mesh, before scaling.
    float Height() const { return height; }
    // Empty until the first Load.
    const ItemConfigRef& Config() const { return config; }
    // During an arc flight.
    bool Moving() const;
    // The receiver the item was last given to (never cleared; empty once it is destroyed).
    IItemReceiver* Receiver() const {
        return !receiverTracked || receiverOwner ? receiver : nullptr;
    }

    virtual bool VisualEnabled() const;
    virtual void SetVisualEnabled(bool value);

    // Shows a variant of the config; loading the config already shown keeps the variant.
    void Load(const ItemConfigRef& itemConfig);
    // Called by a receiver that took the item: `localPos` is the slot in the receiver's
    // Container. Flies there in an arc, glides there when already under the container, or is
    // placed there at once on warp.
    void SetStack(IItemReceiver* value, const engine::Vec3& localPos, float speedMultiplier,
                  bool warp);
    // The item's slot moved by `value`.
    void AddStackOffset(const engine::Vec3& value);

protected:
    void Create() override;
    // Replaces the pool's disable step: an item is shown again when next used, and disabling
    // it does not hand it back to its pool (a delivered item goes back once it has
    // disappeared).
    void OnDisable() override;

private:
    void StopMove();
    void OnReachedWorldLocation();
    // Once its disappear animation has ended: back to the scene's stack-item pool.
    void ReturnToPool();

    engine::ObjPtr<engine::MeshFilter> meshFilter;
    engine::ObjPtr<engine::MeshRenderer> meshRenderer;
    engine::ObjPtr<ItemMoverLocal> moverLocal;
    engine::ObjPtr<ItemMoverTransform> moverTransform;
    engine::ObjPtr<game::ItemAnim> itemAnim;
    IItemReceiver* receiver = nullptr;  // a component receiver is valid while receiverOwner lives
    engine::ObjPtr<engine::Object> receiverOwner;
    bool receiverTracked = false;
    float height = 0.0f;
    ItemConfigRef config;
};

}  // namespace game
