#include "engine/render/RenderSystem.h"

#include "engine/render/Window.h"

namespace engine {

// As ARCHITECTURE.md lists it: after the engine systems that move things this frame.
static_assert(RenderSystem::SystemOrder == 1000);

void RenderSystem::Render() {
    _scene.Collect(_world, _list);
    _window.Draw(_list);
}

void RenderSystem::Redraw() {
    _window.Draw(_list);
}

}  // namespace engine
