#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "game/configs/items/ItemConfigBase.h"
#include "game/gameplay/stack/ItemInterfaces.h"

namespace game {

// A source that never runs dry: it makes one item of its config at a time, from the scene's
// stack-item pool (ItemPool), and makes the next one `spawnInterval` seconds of game time after
// the last was popped. The item is taken wherever the pooled instance happens to be.
class ItemGenerator : public engine::Component, public IItemSource {
public:
    void Fields(engine::FieldVisitor& f) {
        f("config", config);
        f("spawnInterval", spawnInterval);
    }

    void SetConfig(const ItemConfigRef& value) { config = value; }
    void SetSpawnInterval(float seconds) { spawnInterval = seconds; }
    const std::vector<ItemConfigRef>& Items() const { return items; }
    // An item is ready to be popped.
    bool HasItem() const { return hasItem && currentItem; }

    engine::Vec3 Position() const override { return transform().position(); }
    // Always false: the generator only makes callers wait.
    bool Empty() const override { return false; }
    bool TryPopItem(const ItemConfigRef& config, ItemBase*& item) override;
    bool TryPopItem(ItemBase*& item) override;

protected:
    void Create() override;
    void Start() override;

private:
    engine::Routine SpawnRoutine();

    ItemConfigRef config;
    float spawnInterval = 0.1f;
    engine::ObjPtr<ItemBase> currentItem;
    std::vector<ItemConfigRef> items;
    bool hasItem = false;
};

}  // namespace game
