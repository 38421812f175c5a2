/*
 * Keeps a renderer in step with a stack: creation, the stack's two events, and enabling or
 * disabling the tray all lead to OnStackChanged, which works out visibility afresh from current
 * state.
 */
#include "game/gameplay/stack/interactions/Tray.h"

namespace game {

void Tray::Create() {
    OnStackChanged();
    if (ItemStack* stack = itemStack.Get()) {
        stack->OnVisualChanged.Subscribe(*this, [this](bool shown) { SetCanShown(shown); });
        stack->OnChanged.Subscribe(*this, [this] { OnStackChanged(); });
    }
}

void Tray::OnStackChanged() {
    engine::MeshRenderer* shown = renderer.Get();
    if (!shown) return;
    const ItemStack* stack = itemStack.Get();
    shown->SetEnabled(canShown && enabled() && stack && stack->Count() > 0);
}

void Tray::SetCanShown(bool value) {
    if (value == canShown) return;
    canShown = value;
    OnStackChanged();
}

}  // namespace game
