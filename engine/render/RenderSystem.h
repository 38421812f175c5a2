#pragma once

#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/SceneDraw.h"

namespace engine {

class Window;

// Draws the world into a window in the frame's render phase. The window must outlive the
// system's last Render call.
class RenderSystem : public WorldSystem {
public:
    static constexpr int SystemOrder = 1000;

    RenderSystem(World& world, Window& window) : _world(world), _window(window) {}

    void Render() override;
    // Draws the last frame's list again: its picture after the frame was presented.
    void Redraw();

private:
    World& _world;
    Window& _window;
    SceneDraw _scene;
    DrawList _list;
};

}  // namespace engine
