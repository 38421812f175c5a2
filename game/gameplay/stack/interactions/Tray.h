#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/Rendering.h"
#include "game/gameplay/stack/ItemStack.h"

namespace game {

// Shows a renderer (the tray under a stack) only while the stack holds items, its items are
// shown and the tray component is enabled.
class Tray : public engine::Component {
public:
    void Fields(engine::FieldVisitor& f) {
        f("itemStack", itemStack);
        f("renderer", renderer);
    }

    void SetCanShown(bool value);
    bool CanShown() const { return canShown; }

protected:
    void Create() override;
    void OnEnable() override { OnStackChanged(); }
    void OnDisable() override { OnStackChanged(); }

private:
    void OnStackChanged();

    engine::ObjPtr<ItemStack> itemStack;
    engine::ObjPtr<engine::MeshRenderer> renderer;
    bool canShown = true;
};

}  // namespace game
