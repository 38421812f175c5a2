#include "engine/render/SceneDraw.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/World.h"
#include "engine/motion/LineRenderer.h"
#include "engine/motion/ParticleSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Texture.h"
#include "engine/view/Rendering.h"
#include "engine/view/UI.h"

namespace engine {
namespace {

TextAlign AlignOf(TextAlignment a) {
    switch (a) {
        case TextAlignment::Left:
            return TextAlign::Left;
        case TextAlignment::Right:
            return TextAlign::Right;
        default:
            return TextAlign::Center;
    }
}

// Images name their look in content; the renderer draws these two itself. Any other name shows
// the image's plain rectangle in its colour.
UiShape ShapeOf(const std::string& texture) {
    if (texture == "Circle") return UiShape::Disc;
    if (texture == "Ring") return UiShape::Ring;
    return UiShape::Rect;
}

// A button's image on its own object shows its state: darker while held, faded while it
// cannot be pressed.
Color ButtonTint(const SceneObject& o, Color c) {
    const Button* button = o.GetComponent<Button>();
    if (!button || !button->enabled()) return c;
    if (!button->interactable()) {
        c.a *= 0.5f;
    } else if (button->pressed()) {
        c.r *= 0.78f;
        c.g *= 0.78f;
        c.b *= 0.78f;
    }
    return c;
}

}  // namespace

void SceneDraw::Collect(World& world, DrawList& out) {
    out.Clear();
    if (Camera* cam = Camera::Main(); cam && cam->isActiveAndEnabled()) {
        const Transform& t = cam->transform();
        out.hasCamera = true;
        out.camera.position = t.position();
        out.camera.rotation = t.rotation();
        out.camera.fieldOfView = cam->fieldOfView();
        out.camera.nearClip = cam->nearClip();
        out.camera.farClip = cam->farClip();
        out.camera.background = cam->clearColor();
    }
    _canvases.clear();
    _physics = world.GetSystem<PhysicsWorld>();
    for (const Transform* root : world.roots())
        Visit3D(*root, out);
    // Insertion sort: stable (equal sort orders keep hierarchy order), few canvases, and unlike
    // std::stable_sort it needs no buffer every frame.
    for (size_t i = 1; i < _canvases.size(); ++i)
        for (size_t j = i; j > 0 && _canvases[j]->sortOrder() < _canvases[j - 1]->sortOrder(); --j)
            std::swap(_canvases[j], _canvases[j - 1]);
    for (Canvas* canvas : _canvases)
        VisitUi(canvas->transform(), out);
}

void SceneDraw::Visit3D(const Transform& t, DrawList& out) {
    const SceneObject& o = t.sceneObject();
    if (!o.activeInHierarchy()) return;
    for (int i = 0; i < o.componentCount(); ++i) {
        Component& c = o.GetComponentAt(i);
        if (auto* canvas = dynamic_cast<Canvas*>(&c)) {
            if (canvas->isActiveAndEnabled()) _canvases.push_back(canvas);
            return;  // a canvas's subtree is laid out in canvas units, not in the world
        }
    }
    for (int i = 0; i < o.componentCount(); ++i) {
        Component& c = o.GetComponentAt(i);
        if (!c.enabled()) continue;
        if (auto* r = dynamic_cast<MeshRenderer*>(&c)) {
            if (auto* filter = o.GetComponent<MeshFilter>()) {
                out.AddMesh(filter->sharedMesh(), t.localToWorldMatrix(), r->color());
                AddShadow(t, *filter, out);
            }
        } else if (auto* line = dynamic_cast<LineRenderer*>(&c)) {
            const int count = line->positionCount();
            if (count < 2) continue;
            if (!(line->width() > 0.0f)) continue;
            LineDraw d;
            d.firstPoint = static_cast<uint32_t>(out.linePoints.size());
            d.pointCount = static_cast<uint32_t>(count);
            d.width = line->width();
            d.color = line->color();
            for (int k = 0; k < count; ++k)
                out.linePoints.push_back(line->WorldPosition(k));
            out.lines.push_back(d);
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(&c)) {
            for (const Particle& p : ps->particles()) {
                Color color = p.color;
                color.a = p.Alpha();
                out.AddParticle(p.position, p.size, color);
            }
        }
    }
    for (int i = 0; i < t.childCount(); ++i)
        Visit3D(*t.GetChild(i), out);
}

void SceneDraw::AddShadow(const Transform& t, const MeshFilter& filter, DrawList& out) {
    if (!_physics) return;
    const Rigidbody* body = t.sceneObject().GetComponentInParent<Rigidbody>();
    if (!body || body->isKinematic()) return;
    const size_t slot = t.handleIndex();
    if (slot >= _shadows.size()) _shadows.resize(slot + 1);
    CachedShadow& cache = _shadows[slot];
    const uint32_t version = t.changeVersion();
    if (cache.generation == t.handleGeneration() && cache.version == version &&
        cache.statics == _physics->staticVersion()) {
        if (cache.has) out.AddShadow(cache.point, cache.normal, cache.radius, cache.alpha);
        return;
    }
    cache.generation = t.handleGeneration();
    cache.version = version;
    cache.statics = _physics->staticVersion();
    cache.has = false;
    // The blob covers what the bounds' box covers of the ground: the radius is half the side of
    // a square of the box's footprint area, so a long thin piece (a fence rail) casts a small
    // blob, not one as wide as it is long.
    const Bounds& b = filter.mesh().bounds;
    const Mat4& m = t.localToWorldMatrix();
    const glm::mat3 basis(m);
    const Vec3 centre = Vec3(m * Vec4(b.center, 1.0f));
    Vec3 half(0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            half[i] += std::abs(basis[j][i]) * b.extents[j];
    const Vec3 axes[3] = {basis[0] * b.extents[0], basis[1] * b.extents[1],
                          basis[2] * b.extents[2]};
    const float footprint = 4.0f * (std::abs(glm::cross(axes[0], axes[1]).y) +
                                    std::abs(glm::cross(axes[1], axes[2]).y) +
                                    std::abs(glm::cross(axes[2], axes[0]).y));
    const float radius = 0.5f * std::sqrt(footprint);
    if (!(radius > 0.0f)) return;
    constexpr float Reach = 30.0f;  // no shadow from higher up
    // Only static, solid colliders take shadows: the object's own body, other bodies and
    // triggers are passed through.
    RaycastHit hit;
    if (!_physics->Raycast(centre, Vec3(0.0f, -1.0f, 0.0f), Reach, AllLayers, hit,
                           QueryTriggers::Ignore, QueryBodies::Ignore))
        return;
    const float height = std::max(hit.distance - half.y, 0.0f);
    cache.has = true;
    cache.point = hit.point;
    cache.normal = hit.normal;
    cache.radius = radius * 1.1f;
    cache.alpha = 0.35f * (1.0f - height / Reach);
    out.AddShadow(cache.point, cache.normal, cache.radius, cache.alpha);
}

void SceneDraw::VisitUi(const Transform& t, DrawList& out) {
    const SceneObject& o = t.sceneObject();
    if (!o.activeInHierarchy()) return;
    for (int i = 0; i < o.componentCount(); ++i) {
        Component& c = o.GetComponentAt(i);
        if (!c.enabled()) continue;
        if (auto* image = dynamic_cast<Image*>(&c)) {
            const Rect whole = image->WorldRect();
            const Rect r = image->VisibleRect();
            const UiShape shape = ShapeOf(image->texture());
            const Color color = ButtonTint(o, image->color());
            if (IsPictureName(image->texture())) {
                const Vec2 size = glm::max(whole.size(), Vec2(1e-6f));
                out.AddImage(r.min, r.max, color, image->texture(), (r.min - whole.min) / size,
                             (r.max - whole.min) / size);
                continue;
            }
            if (shape == UiShape::Rect) {
                out.AddQuad(r.min, r.max, color);
                continue;
            }
            const Vec2 size = glm::max(whole.size(), Vec2(1e-6f));
            out.AddQuad(r.min, r.max, color, shape, (r.min - whole.min) / size,
                        (r.max - whole.min) / size);
        } else if (auto* text = dynamic_cast<Text*>(&c)) {
            const Rect r = text->WorldRect();
            out.AddText(text->text(), r.min, r.max, text->fontSize() * t.lossyScale().y,
                        text->color(), AlignOf(text->alignment()));
        }
    }
    for (int i = 0; i < t.childCount(); ++i)
        VisitUi(*t.GetChild(i), out);
}

}  // namespace engine
