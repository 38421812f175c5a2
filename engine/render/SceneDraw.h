#pragma once

#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

class World;
class Canvas;
class Transform;
class PhysicsWorld;
class MeshFilter;

// Fills a draw list from a world's view components: the camera (Camera::Main(), placed by its
// camera brain), every active MeshRenderer with its MeshFilter, line renderers, particles, and
// the UI of every active Canvas (images, texts) by ascending sort order, in hierarchy order
// within each; a Button's image on its own object darkens while held and fades while not
// interactable. Objects under a canvas are UI only. Meshes moved by a non-kinematic rigid body
// get a blob shadow on the first static surface below them (a short sphere cast), fading
// with height. Keeps its scratch between frames.
class SceneDraw {
public:
    void Collect(World& world, DrawList& out);

private:
    void Visit3D(const Transform& t, DrawList& out);
    void VisitUi(const Transform& t, DrawList& out);
    void AddShadow(const Transform& t, const MeshFilter& filter, DrawList& out);

    PhysicsWorld* _physics = nullptr;

    std::vector<Canvas*> _canvases;
};

}  // namespace engine
