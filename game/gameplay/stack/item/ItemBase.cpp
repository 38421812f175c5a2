#include "game/gameplay/stack/item/ItemBase.h"

#include "game/gameplay/stack/ItemPool.h"

namespace game {

namespace {

// Materials are values here: the same list means equal materials in the same order.
bool SameMaterials(const std::vector<engine::Material>& a, const std::vector<engine::Material>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i].color == b[i].color)) return false;
    return true;
}

}  // namespace

bool ItemBase::Moving() const {
    ItemMoverTransform* mover = moverTransform.Get();
    return mover && mover->enabled();
}

bool ItemBase::VisualEnabled() const {
    engine::MeshRenderer* renderer = meshRenderer.Get();
    return renderer && renderer->enabled();
}

void ItemBase::SetVisualEnabled(bool value) {
    if (engine::MeshRenderer* renderer = meshRenderer.Get()) renderer->SetEnabled(value);
}

void ItemBase::Create() {
    // Parts that content leaves out are the ones on this object (the mesh on it or below it).
    if (!meshFilter) meshFilter.Reset(GetComponentInChildren<engine::MeshFilter>(true));
    if (!meshRenderer) meshRenderer.Reset(GetComponentInChildren<engine::MeshRenderer>(true));
    if (!moverLocal) moverLocal.Reset(GetComponent<ItemMoverLocal>());
    if (!moverTransform) moverTransform.Reset(GetComponent<ItemMoverTransform>());
    if (!itemAnim) itemAnim.Reset(GetComponent<game::ItemAnim>());
    StopMove();
    if (moverTransform)
        moverTransform->OnReached.Subscribe(*this, [this] { OnReachedWorldLocation(); });
    if (itemAnim) itemAnim->OnDisappeared.Subscribe(*this, [this] { ReturnToPool(); });
}

void ItemBase::ReturnToPool() {
    // A delivered item is reused by the next pick-up; left switched off under its consumer, a
    // long play would clone a new item for every one collected.
    ItemPool* holder = ItemPool::Instance();
    if (ComponentPool<ItemBase>* pool = holder ? holder->ObjectPool() : nullptr) pool->Put(this);
}

void ItemBase::OnDisable() {
    SetVisualEnabled(true);
}

void ItemBase::StopMove() {
    if (moverLocal) moverLocal->SetEnabled(false);
    if (moverTransform) moverTransform->SetEnabled(false);
}

void ItemBase::OnReachedWorldLocation() {
    // A tracked receiver destroyed during the flight reads as null here, so the landing goes
    // unreported.
    if (IItemReceiver* r = Receiver()) r->ItemStacked(this);
}

void ItemBase::Load(const ItemConfigRef& itemConfig) {
    // An item that has never been loaded has an empty config, so loading an empty one returns here
    // without an error.
    if (config == itemConfig) return;
    engine::MeshHandle mesh;
    const std::vector<engine::Material>* materials = nullptr;
    float meshHeight = 0.0f;
    if (!itemConfig || !itemConfig->GetMeshData(mesh, materials, meshHeight)) {
        // The item keeps what it showed; the config is broken, not the item.
        engine::Log::Error("ItemBase '{}': item config '{}' has no visual variant to show", name(),
                           itemConfig ? itemConfig->assetPath() : std::string("(none)"));
        return;
    }
    // Stored only after the mesh data was found, so Config() keeps matching the mesh on show and a
    // failed load can be tried again.
    config = itemConfig;
    height = meshHeight;
    if (meshFilter) meshFilter->SetMesh(mesh);
    if (meshRenderer && !SameMaterials(meshRenderer->materials(), *materials))
        meshRenderer->materials() = *materials;
}

void ItemBase::SetStack(IItemReceiver* value, const engine::Vec3& localPos, float speedMultiplier,
                        bool warp) {
    receiver = value;
    receiverOwner.Reset(dynamic_cast<engine::Object*>(value));
    // Tells a receiver that is no engine Object, whose pointer is used as it is, from one whose
    // Object has since been destroyed; receiverOwner is empty in both cases.
    receiverTracked = receiverOwner.Get() != nullptr;
    engine::Transform* container = value ? value->Container() : nullptr;
    engine::Transform& self = transform();
    if (warp) {
        // Parenting comes first because the two writes below are relative to the container. It
        // also makes the parent test further down succeed, so a warp never starts an arc flight.
        self.SetParent(container, true);
        self.SetLocalPosition(localPos);
        self.SetLocalRotation(engine::QuatIdentity());
    }
    ItemMover* idle = nullptr;
    if (self.parent() == container) {
        if (moverLocal) moverLocal->SetOffset(localPos);
        idle = moverTransform.Get();
    } else {
        if (moverTransform) {
            moverTransform->SpeedMultiplier = speedMultiplier;
            moverTransform->SetTarget(container, localPos);
        }
        idle = moverLocal.Get();
    }
    // The unused mover is stopped so that the two don't both write the position, and it takes the
    // same slot so later AddStackOffset changes start from equal offsets.
    if (idle) {
        idle->SetEnabled(false);
        idle->SetOffsetSilently(localPos);
    }
}

void ItemBase::AddStackOffset(const engine::Vec3& value) {
    if (Moving()) {
        // Moving() is true only when moverTransform exists, so it needs no null test here.
        moverTransform->AddOffset(value);
        if (moverLocal) moverLocal->AddOffsetSilently(value);
    } else {
        if (moverLocal) moverLocal->AddOffset(value);
        if (moverTransform) moverTransform->AddOffsetSilently(value);
    }
}

}  // namespace game
