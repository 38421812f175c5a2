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
// get a blob shadow on the first static surface below them, fading with height: the surface
// comes from a cache of the ground by half-metre cells (a few rays per cell while the statics
// stay the same), with a ray of its own only where the cell cannot tell; a mesh that has not
// moved keeps its shadow. Keeps its scratch between frames.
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

    // The static surfaces over a cell of the ground, top down (a ray from high above, then
    // from under each surface found), cast when first needed and kept while the statics stay
    // the same: moving meshes find the surface under them without a ray each. Cells share a
    // fixed table that repeats every 64 m; a clash casts again.
    static constexpr float GroundCellSize = 0.5f;
    static constexpr uint32_t GroundCellSide = 128;
    static constexpr size_t GroundCellCount = GroundCellSide * GroundCellSide;
    static constexpr int GroundCellLayers = 4;
    struct GroundCell {
        int32_t x = 0, z = 0;
        uint64_t statics = 0;
        bool cast = false;
        bool bottom = false;  // nothing under the known layers
        int known = 0;
        struct Surface {
            Vec3 point{0.0f}, normal{0.0f, 1.0f, 0.0f};
        } layers[GroundCellLayers];
    };
    // The first static surface at or below `at`, from its ground cell; false when the cell
    // cannot tell (nothing under it, or more layers than it holds).
    bool SurfaceBelow(const Vec3& at, Vec3& point, Vec3& normal);

    PhysicsWorld* _physics = nullptr;
    std::vector<CachedShadow> _shadows;
    std::vector<GroundCell> _ground = std::vector<GroundCell>(GroundCellCount);

    std::vector<Canvas*> _canvases;
};

}  // namespace engine
