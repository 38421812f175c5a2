#include "game/demolisher/MagneticField.h"

#include "engine/physics/PhysicsWorld.h"
#include "game/buildings/SomeItem.h"
#include "game/core/Tags.h"
#include "game/demolisher/Demolisher.h"
#include "game/gameplay/stack/ItemPool.h"
#include "game/gameplay/stack/item/ItemBase.h"

namespace game {

void MagneticField::Start() {
    _demolisher = GetComponent<game::Demolisher>();
}

void MagneticField::Update() {
    Collect();
}

void MagneticField::Collect() {
    IItemReceiver* cargo = _receiver.Value();
    if (!cargo || !_demolisher) return;
    if (_demolisher->IsStackFull || !cargo->CanReceive()) return;
    engine::PhysicsWorld* physics = world().GetSystem<engine::PhysicsWorld>();
    ItemPool* itemPool = ItemPool::Instance();
    ComponentPool<ItemBase>* pool = itemPool ? itemPool->ObjectPool() : nullptr;
    if (!physics || !pool) return;

    const engine::Transform& self = transform();
    for (const engine::RaycastHit& hit : physics->SphereCastAll(
             self.position(), fieldSize, self.forward(), SweepDistance, LayerMask)) {
        engine::SceneObject& loot = hit.sceneObject();
        // A loot item collected earlier in this sweep (through another of its colliders) is
        // already switched off and must not be collected twice.
        if (!loot.activeInHierarchy() || loot.tag() != Tags::Item) continue;
        SomeItem* item = loot.GetComponent<SomeItem>();
        if (!item || !item->ReadyToCollect()) continue;
        if (!cargo->CanReceive()) return;  // the rest waits for a later sweep

        ItemBase* stackItem = pool->Get(hit.transform().position(), engine::QuatIdentity());
        if (!stackItem) return;
        stackItem->Load(item->ItemConfig());
        if (!cargo->AddItem(stackItem, false)) {
            // Refused after all: the loot stays on the ground for a later sweep instead of
            // vanishing with nothing in the cargo for it.
            pool->Put(stackItem);
            return;
        }
        // Back to its pool, so the next break reuses it; loot from no pool is switched off.
        item->Put();
        if (loot.activeSelf()) loot.SetActive(false);
    }
}

void MagneticField::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag(Tags::Factory)) OnInFactoryZoneEvent.Raise();
}

void MagneticField::OnTriggerStay(engine::Collider& other) {
    // Once per physics step, however many colliders stay in contact: the unloading pace is a
    // property of time, not of how many contacts the vehicle happens to have.
    const uint64_t step = world().clock().physicsStepCount;
    if (!_timerRan || step != _timerStep) {
        _timer -= engine::Time::fixedDeltaTime();
        _timerStep = step;
        _timerRan = true;
    }
    if (!other.CompareTag(Tags::Factory) || _timer > 0.0f) return;

    IItemReceiver* factory = ReceiverOf(other);
    IItemSource* cargo = _source.Value();
    // Without a receiver to take it, an item popped here would be lost from the cargo unpaid.
    if (!factory || !cargo || !factory->CanReceive()) return;
    ItemBase* item = nullptr;
    if (!cargo->TryPopItem(item)) return;  // empty: try again next step
    if (!factory->AddItem(item, false)) {
        // Refused after all: back onto the cargo rather than left lying unpaid.
        if (IItemReceiver* back = _receiver.Value()) back->AddItem(item, false);
        return;
    }
    _timer = Timer;
}

IItemReceiver* MagneticField::ReceiverOf(engine::Collider& collider) {
    CachedReceiver& entry = _receivers[&collider];
    if (entry.collider.Get() != &collider) {
        entry.collider = &collider;
        entry.receiver = Ref<IItemReceiver>();
        entry.receiver.SetValue(&collider.sceneObject());
        entry.receiver.OnAfterDeserialize();
    }
    return entry.receiver.Value();
}

}  // namespace game
