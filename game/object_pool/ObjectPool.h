#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/ProcessState.h"

namespace game {

// Reuses plain objects made with T's default constructor. Pools are class-wide, one registry per
// element type, keyed by a template object that only serves as the key (it is never copied).
template <class T>
class ObjectPool {
public:
    using Registry = std::map<const T*, std::unique_ptr<ObjectPool>>;

    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    static const Registry& PoolsPool() { return MutablePools(); }

    // The pool registered for `instance`, created and filled on first use.
    static ObjectPool& Get(std::shared_ptr<T> instance, int fillAmount) {
        Registry& pools = MutablePools();
        auto it = pools.find(instance.get());
        if (it != pools.end()) return *it->second;
        const T* key = instance.get();
        auto pool = std::unique_ptr<ObjectPool>(new ObjectPool(std::move(instance)));
        ObjectPool& added = *pool;
        pools.emplace(key, std::move(pool));
        added.Fill(fillAmount);
        return added;
    }
    static ObjectPool& Get(std::shared_ptr<T> instance) { return Get(std::move(instance), 0); }

    // The object put back last, or a new default-constructed one.
    std::shared_ptr<T> Get() {
        if (poolQueue.empty()) return std::make_shared<T>();
        std::shared_ptr<T> top = std::move(poolQueue.back());
        poolQueue.pop_back();
        return top;
    }
    // No check: the same object can be pushed twice.
    void Put(std::shared_ptr<T> instance) { poolQueue.push_back(std::move(instance)); }
    void Fill(int amount) {
        for (int i = 0; i < amount; ++i)
            poolQueue.push_back(std::make_shared<T>());
    }

    int FreeCount() const { return static_cast<int>(poolQueue.size()); }

private:
    explicit ObjectPool(std::shared_ptr<T> instance) : poolObject(std::move(instance)) {}

    static Registry& MutablePools() { return engine::ProcessWide<Registry>(); }

    std::vector<std::shared_ptr<T>> poolQueue;  // a stack
    // Held so that its address, the registry key, is never reused.
    std::shared_ptr<T> poolObject;
};

}  // namespace game
