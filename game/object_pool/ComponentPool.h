#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/ProcessState.h"
#include "game/object_pool/CloneOf.h"
#include "game/object_pool/PoolObject.h"

namespace game {

// Keeps inactive clones of one template component and hands them out again, so that play does
// not clone and destroy scene objects. Pools are class-wide, one registry per element type,
// keyed by the template: every caller naming the same template shares one pool, for the life of
// the process.
//
// The template may also be given as a scene object; its transform is then the template and the
// key. A clone is taken as T through the component that corresponds to the template, or else the
// first T on the clone's root object; a clone that carries no T is destroyed, an error is logged
// and the lookup yields nullptr.
template <class T>
class ComponentPool {
public:
    // The registry key: the template's identity (slot and generation), never reused.
    using Key = std::pair<uint32_t, uint32_t>;
    using Registry = std::map<Key, std::unique_ptr<ComponentPool>>;

    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;

    static const Registry& PoolsPool() { return MutablePools(); }

    // Class-wide lookups: the pool registered for the template, created and filled on first
    // use. A later lookup of the same template ignores its fill amount, flags and survive mark.
    static ComponentPool& Get(T* instance, int fillAmount, engine::HideFlags flags,
                              bool surviveSceneLoads) {
        return Lookup(instance, fillAmount, flags, surviveSceneLoads);
    }
    static ComponentPool& Get(T* instance, int fillAmount) {
        return Get(instance, fillAmount, engine::HideFlags::None, false);
    }
    static ComponentPool& Get(T* instance, engine::HideFlags flags) {
        return Get(instance, 0, flags, false);
    }
    static ComponentPool& Get(T* instance, bool surviveSceneLoads) {
        return Get(instance, 0, engine::HideFlags::None, surviveSceneLoads);
    }
    static ComponentPool& Get(T* instance, int fillAmount, bool surviveSceneLoads) {
        return Get(instance, fillAmount, engine::HideFlags::None, surviveSceneLoads);
    }
    static ComponentPool& Get(T* instance, engine::HideFlags flags, bool surviveSceneLoads) {
        return Get(instance, 0, flags, surviveSceneLoads);
    }
    static ComponentPool& Get(T* instance) {
        return Get(instance, 0, engine::HideFlags::None, false);
    }

    static ComponentPool& Get(engine::SceneObject* instance, int fillAmount,
                              engine::HideFlags flags) {
        return Lookup(TransformOf(instance), fillAmount, flags, false);
    }
    static ComponentPool& Get(engine::SceneObject* instance, int fillAmount) {
        return Lookup(TransformOf(instance), fillAmount, engine::HideFlags::None, false);
    }
    static ComponentPool& Get(engine::SceneObject* instance, engine::HideFlags flags) {
        return Lookup(TransformOf(instance), 0, flags, false);
    }
    static ComponentPool& Get(engine::SceneObject* instance, bool surviveSceneLoads) {
        return Lookup(TransformOf(instance), 0, engine::HideFlags::None, surviveSceneLoads);
    }
    static ComponentPool& Get(engine::SceneObject* instance, int fillAmount,
                              bool surviveSceneLoads) {
        return Lookup(TransformOf(instance), fillAmount, engine::HideFlags::None,
                      surviveSceneLoads);
    }
    static ComponentPool& Get(engine::SceneObject* instance, engine::HideFlags flags,
                              bool surviveSceneLoads) {
        return Lookup(TransformOf(instance), 0, flags, surviveSceneLoads);
    }
    static ComponentPool& Get(engine::SceneObject* instance) {
        return Lookup(TransformOf(instance), 0, engine::HideFlags::None, false);
    }

    // The instance given back last, activated where it was left; or a new active clone. Never a
    // destroyed instance (one that went with its scene while it waited here).
    T* Get() {
        while (!poolQueue.empty()) {
            T* item = poolQueue.back().Get();
            poolQueue.pop_back();
            if (!Usable(item)) continue;
            item->sceneObject().SetActive(true);
            return item;
        }
        return Create();
    }
    // Activated first, then placed: what runs when it is enabled sees it at its old place.
    T* Get(const engine::Vec3& position) {
        T* item = Get();
        if (item) item->transform().SetPosition(position);
        return item;
    }
    T* Get(const engine::Vec3& position, const engine::Quat& rotation) {
        T* item = Get(position);
        if (item) item->transform().SetRotation(rotation);
        return item;
    }
    T* Get(engine::Transform& transform) {
        T* item = Get(transform.position(), transform.rotation());
        if (item) item->transform().SetParent(&transform, true);
        return item;
    }

    // Takes back an active instance: deactivated, moved to the scene root at its world
    // placement, and made the next one handed out. An inactive instance is ignored, which makes
    // the nested release from a pooled object's disable step harmless.
    void Put(T* instance) {
        if (!instance) return;
        engine::SceneObject& object = instance->sceneObject();
        if (!object.activeInHierarchy()) return;
        object.SetActive(false);
        instance->transform().SetParent(nullptr, true);
        // Instances that went with their scene are dropped before the list would grow.
        if (poolQueue.size() == poolQueue.capacity()) DropDestroyed();
        poolQueue.emplace_back(instance);
    }

    // Pre-fills with plain clones: no hide flags, survive mark or release callback. Clones of an
    // inactive template are inactive, so Put leaves them out.
    void Fill(int amount) {
        DropDestroyed();
        for (int i = 0; i < amount; ++i) {
            T* item = Clone();
            if (!item) return;
            Put(item);
        }
    }

    // Free instances that can still be handed out.
    int FreeCount() const {
        return static_cast<int>(std::count_if(poolQueue.begin(), poolQueue.end(),
                                              [](const auto& item) { return Usable(item.Get()); }));
    }
    // Forgets the instances destroyed while they waited here (with their scene).
    void DropDestroyed() {
        std::erase_if(poolQueue, [](const auto& item) { return !Usable(item.Get()); });
    }
    // Entries held, destroyed ones included until they are dropped.
    size_t HeldCount() const { return poolQueue.size(); }
    engine::Component* Template() const { return poolObject.Get(); }

private:
    ComponentPool(engine::Component* instance, engine::HideFlags flags, bool surviveSceneLoads)
        : poolObject(instance), hideFlags(flags), surviveSceneLoads(surviveSceneLoads) {}

    static Registry& MutablePools() { return engine::ProcessWide<Registry>(); }

    static engine::Component* TransformOf(engine::SceneObject* object) {
        return object ? &object->transform() : nullptr;
    }

    static ComponentPool& Lookup(engine::Component* instance, int fillAmount,
                                 engine::HideFlags flags, bool surviveSceneLoads) {
        Key key = instance ? Key{instance->handleIndex(), instance->handleGeneration()} : Key{};
        Registry& pools = MutablePools();
        // Lookups come from a scene's set-up: whatever the scenes before it took with them is
        // forgotten by every pool, also by those whose template went too and that nobody asks
        // for again.
        for (auto& [k, pool] : pools)
            pool->DropDestroyed();
        auto it = pools.find(key);
        if (it == pools.end()) {
            auto pool = std::unique_ptr<ComponentPool>(
                new ComponentPool(instance, flags, surviveSceneLoads));
            ComponentPool& added = *pool;
            pools.emplace(key, std::move(pool));
            added.Fill(fillAmount);
            return added;
        }
        return *it->second;
    }

    static bool Usable(const T* item) {
        if (!item || item->destroyPending()) return false;
        for (const engine::Transform* t = &item->transform(); t; t = t->parent())
            if (t->sceneObject().destroyPending()) return false;
        return true;
    }

    // A clone of the template at the template's world placement, taken as T.
    T* Clone() {
        engine::Component* original = poolObject.Get();
        if (!original) {
            engine::Log::Error("ComponentPool<{}>: the template no longer exists",
                               engine::DemangledName(typeid(T)));
            return nullptr;
        }
        const engine::Transform& placement = original->transform();
        engine::SceneObject& clone = original->world().Instantiate(
            original->sceneObject(), placement.position(), placement.rotation());
        T* item = CorrespondingComponent<T>(*original, clone);
        if (!item) {
            engine::Log::Error("ComponentPool<{}>: a clone of '{}' carries no such component",
                               engine::DemangledName(typeid(T)), original->sceneObject().name());
            engine::Destroy(clone);
        }
        return item;
    }

    void Release(PoolObject& released) {
        if constexpr (std::is_convertible_v<T*, PoolObject*>)
            Put(static_cast<T*>(&released));
        else if constexpr (!std::is_final_v<T>)
            Put(dynamic_cast<T*>(&released));
    }

    T* Create() {
        T* item = Clone();
        if (!item) return nullptr;
        engine::SceneObject& object = item->sceneObject();
        object.SetActive(true);
        object.SetHideFlags(hideFlags);
        if (surviveSceneLoads) object.MarkSurviveSceneLoads();
        PoolObject* pooled = nullptr;
        if constexpr (std::is_convertible_v<T*, PoolObject*>)
            pooled = item;
        else if constexpr (!std::is_final_v<T>)
            pooled = dynamic_cast<PoolObject*>(item);
        if (pooled) pooled->Initialize([this](PoolObject& released) { Release(released); });
        return item;
    }

    std::vector<engine::ObjPtr<T>> poolQueue;  // a stack: the last one put is the next one out
    engine::ObjPtr<engine::Component> poolObject;
    engine::HideFlags hideFlags;
    bool surviveSceneLoads;
};

}  // namespace game
