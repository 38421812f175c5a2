#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

class World;
class Canvas;
class Transform;
class PhysicsWorld;
class MeshFilter;
class Text;

// Fills a draw list from a world's view components: the camera (Camera::Main(), placed by its
// camera brain), every active MeshRenderer with its MeshFilter, line renderers, particles, and
// the UI of every active Canvas (images, texts) by ascending sort order, in hierarchy order
// within each; a Button's image on its own object darkens while held and fades while not
// interactable. Objects under a canvas are UI only. Meshes moved by a non-kinematic rigid body
// get a blob shadow on the first static surface below them (a short sphere cast), fading
// with height; a mesh whose transform has not moved since its last cast, over statics that have
// not changed, keeps its shadow without casting again (lying loot costs no rays). Keeps its
// scratch between frames.
class SceneDraw {
public:
    void Collect(World& world, DrawList& out);

private:
    void Visit3D(const Transform& t, DrawList& out);
    void VisitUi(const Transform& t, DrawList& out);
    void AddShadow(const Transform& t, const MeshFilter& filter, DrawList& out);
    void AddText(const Text& text, DrawList& out);

    // The last cast per transform (by handle slot); valid while the handle, its change version
    // and the physics world's static version are those it was cast with.
    struct CachedShadow {
        uint32_t generation = 0;
        uint32_t version = 0;
        uint64_t statics = 0;
        bool has = false;
        Vec3 point{0.0f}, normal{0.0f};
        float radius = 0.0f, alpha = 0.0f;
    };

    PhysicsWorld* _physics = nullptr;
    std::vector<CachedShadow> _shadows;

    std::vector<Canvas*> _canvases;
};

}  // namespace engine
