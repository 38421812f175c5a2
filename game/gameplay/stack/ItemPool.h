#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "game/common/Singleton.h"
#include "game/gameplay/stack/item/ItemBase.h"
#include "game/object_pool/ComponentPool.h"

namespace game {

// The scene-wide holder of the stack-item pool: the magnetic field takes every new stack item
// from it. Filled with 100 items when it registers, so that collecting does not clone.
class ItemPool : public Singleton<ItemPool> {
public:
    static constexpr int PreFill = 100;

    void Fields(engine::FieldVisitor& f) { f("_itemTemplate", _itemTemplate); }

    // Empty until the instance has registered.
    ComponentPool<ItemBase>* ObjectPool() const { return _objectPool; }

protected:
    void Init() override;

private:
    engine::ObjPtr<ItemBase> _itemTemplate;
    ComponentPool<ItemBase>* _objectPool = nullptr;
};

}  // namespace game
