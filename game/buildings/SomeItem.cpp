#include "game/buildings/SomeItem.h"

#include <vector>

#include "game/core/GameManager.h"

namespace game {

namespace {

template <class T>
T* FindOrAdd(engine::SceneObject& object) {
    if (T* found = object.GetComponent<T>()) return found;
    return &object.AddComponent<T>();
}

}  // namespace

void SomeItem::Reset() {
    _meshFilter.Reset(GetComponent<engine::MeshFilter>());
    _meshRenderer.Reset(GetComponent<engine::MeshRenderer>());
    _rigidbody.Reset(GetComponent<engine::Rigidbody>());
}

void SomeItem::Create() {
    // A handle already filled from the scene data is kept; only an empty one is looked up or
    // added.
    if (!_meshFilter) _meshFilter.Reset(FindOrAdd<engine::MeshFilter>(sceneObject()));
    if (!_meshRenderer) _meshRenderer.Reset(FindOrAdd<engine::MeshRenderer>(sceneObject()));
    if (!_rigidbody) _rigidbody.Reset(FindOrAdd<engine::Rigidbody>(sceneObject()));
}

void SomeItem::Load(const ItemConfigRef& itemConfig) {
    _itemConfig = itemConfig;
    engine::MeshHandle mesh;
    const std::vector<engine::Material>* materials = nullptr;
    float height = 0.0f;
    // When this fails, the item keeps its previous mesh and materials, yet the new config is
    // stored and the delay still restarts.
    if (itemConfig && itemConfig->GetMeshData(mesh, materials, height)) {
        if (_meshFilter) _meshFilter->SetMesh(mesh);
        if (_meshRenderer) _meshRenderer->materials() = *materials;
    } else {
        engine::Log::Error("SomeItem '{}': item config '{}' has no visual variant to show", name(),
                           itemConfig ? itemConfig->assetPath() : std::string("(none)"));
    }
    _readyToCollect = false;
    _readyToCollectTimer = CollectDelay;
}

void SomeItem::PhysicsStep() {
    // Thrown off the island it would fall for ever, listed as lying there and out of reach.
    if (transform().position().y < LostBelowY) {
        ReturnLost();
        return;
    }
    _readyToCollectTimer -= engine::Time::fixedDeltaTime();
    // The step duration is a float just under 0.02, so fifty of them fall short of a second by
    // a rounding error; the tolerance makes the fiftieth step the one that counts.
    if (_readyToCollectTimer <= ReadyTolerance) _readyToCollect = true;
}

void SomeItem::ReturnLost() {
    // The next break takes it at a part's place: it must not arrive still falling.
    if (engine::Rigidbody* body = _rigidbody.Get()) {
        body->SetVelocity(engine::Vec3(0.0f));
        body->SetAngularVelocity(engine::Vec3(0.0f));
    }
    if (GameManager* gm = GameManager::Instance.Get())
        std::erase_if(gm->unreceiveItems, [this](const auto& item) { return item.Get() == this; });
    Put();
    // Loot from no pool is switched off.
    if (sceneObject().activeSelf()) sceneObject().SetActive(false);
}

// The two draws are independent: a = 0.5 and b = -1 give a force of (-5000, 5000, 2500).
void SomeItem::AddExplosionForce() {
    const float a = engine::Random::Range(-1.0f, 1.0f);
    const float b = engine::Random::Range(-1.0f, 1.0f);
    if (_rigidbody) _rigidbody->AddForce(engine::Vec3(b * 5000.0f, 5000.0f, a * 5000.0f));
}

}  // namespace game
