/*
 * Collects the world into a reused list and has the window draw it.
 */
#include "engine/render/RenderSystem.h"

#include "engine/render/Window.h"

namespace engine {

void RenderSystem::Render() {
    _scene.Collect(_world, _list);
    _window.Draw(_list);
}

void RenderSystem::Redraw() {
    _window.Draw(_list);
}

}  // namespace engine
