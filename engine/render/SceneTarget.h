#pragma once

#include "engine/render/Gl.h"
#include "engine/render/Viewport.h"

namespace engine {

// Where the world is drawn below full scale: a colour and depth target a fraction of the view's
// size, stretched over the view once the world is in it, so the UI drawn after stays sharp.
class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // Binds a target of the given size, made or remade when the size changes. False (nothing
    // bound) when the driver refuses it.
    bool Bind(int width, int height);
    // Stretches the bound target's picture over `view` of the surface, then binds the surface.
    void Show(const PixelRect& view) const;

private:
    void Release();

    GLuint _framebuffer = 0, _color = 0, _depth = 0;
    int _width = 0, _height = 0;
};

}  // namespace engine
