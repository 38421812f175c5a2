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

// Drawables are told apart by their exact type, which a final class makes the only one.
template <class T>
T* As(Component& c) {
    static_assert(std::is_final_v<T>);
    return &c.typeInfo() == &TypeInfoOf<T>() ? static_cast<T*>(&c) : nullptr;
}

template <class T>
T* Find(const SceneObject& o) {
    for (int i = 0; i < o.componentCount(); ++i)
        if (T* t = As<T>(o.GetComponentAt(i))) return t;
    return nullptr;
}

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
    const Button* button = Find<Button>(o);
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
    // Drops the pointers gathered by the previous call but keeps the vector's capacity.
    _canvases.clear();
    // Looked up again on each call, since it belongs to the world passed in. When it is null,
    // AddShadow adds nothing.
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
    if (Canvas* canvas = Find<Canvas>(o)) {
        if (canvas->isActiveAndEnabled()) _canvases.push_back(canvas);
        return;  // a canvas's subtree is laid out in canvas units, not in the world
    }
    for (int i = 0; i < o.componentCount(); ++i) {
        Component& c = o.GetComponentAt(i);
        if (!c.enabled()) continue;
        if (auto* r = As<MeshRenderer>(c)) {
            if (auto* filter = Find<MeshFilter>(o)) {
                out.AddMesh(filter->sharedMesh(), t.localToWorldMatrix(), r->drawColor());
                AddShadow(t, *filter, out);
            }
        } else if (auto* line = As<LineRenderer>(c)) {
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
        } else if (auto* ps = As<ParticleSystem>(c)) {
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

bool SceneDraw::SurfaceBelow(const Vec3& at, Vec3& point, Vec3& normal) {
    const auto cx = static_cast<int32_t>(std::floor(at.x / GroundCellSize));
    const auto cz = static_cast<int32_t>(std::floor(at.z / GroundCellSize));
    // The table tiles the ground: cells closer than GroundCellSide cells never share a slot.
    const uint32_t slot = (static_cast<uint32_t>(cx) % GroundCellSide) +
                          GroundCellSide * (static_cast<uint32_t>(cz) % GroundCellSide);
    GroundCell& cell = _ground[slot];
    const uint64_t statics = _physics->staticVersion();
    if (!cell.cast || cell.x != cx || cell.z != cz || cell.statics != statics) {
        cell.cast = true;
        cell.x = cx;
        cell.z = cz;
        cell.statics = statics;
        cell.known = 0;
        cell.bottom = false;
    }
    for (int k = 0; k < GroundCellLayers; ++k) {
        if (k == cell.known) {
            if (cell.bottom) return false;
            // From high above, then from just inside the surface above: a ray starting inside a
            // collider passes through it to the next one down.
            constexpr float Top = 1000.0f;
            const float from = k == 0 ? Top : cell.layers[k - 1].point.y - 1e-3f;
            const Vec3 origin((cx + 0.5f) * GroundCellSize, from, (cz + 0.5f) * GroundCellSize);
            RaycastHit hit;
            if (!_physics->Raycast(origin, Vec3(0.0f, -1.0f, 0.0f), from + Top, AllLayers, hit,
                                   QueryTriggers::Ignore, QueryBodies::Ignore) ||
                !(hit.normal.y > 0.1f)) {
                cell.bottom = true;
                return false;
            }
            cell.layers[k].point = hit.point;
            cell.layers[k].normal = hit.normal;
            ++cell.known;
        }
        // The surface's plane, continued from the cell's centre to the point.
        const Vec3& p = cell.layers[k].point;
        const Vec3& n = cell.layers[k].normal;
        const float y = p.y - (n.x * (at.x - p.x) + n.z * (at.z - p.z)) / n.y;
        if (y <= at.y) {
            point = Vec3(at.x, y, at.z);
            normal = n;
            return true;
        }
    }
    return false;
}

void SceneDraw::AddShadow(const Transform& t, const MeshFilter& filter, DrawList& out) {
    if (!_physics) return;
    const Rigidbody* body = nullptr;
    for (const Transform* up = &t; up && !body; up = up->parent())
        body = Find<Rigidbody>(up->sceneObject());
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
    // triggers are passed through. The ground cell's surfaces give the one a ray down from the
    // centre meets; a ray is cast for the mesh only past what the cell holds.
    Vec3 point, normal;
    if (!SurfaceBelow(centre, point, normal)) {
        RaycastHit hit;
        if (!_physics->Raycast(centre, Vec3(0.0f, -1.0f, 0.0f), Reach, AllLayers, hit,
                               QueryTriggers::Ignore, QueryBodies::Ignore))
            return;
        point = hit.point;
        normal = hit.normal;
    }
    const float distance = centre.y - point.y;
    if (distance > Reach) return;
    const float height = std::max(distance - half.y, 0.0f);
    cache.has = true;
    cache.point = point;
    cache.normal = normal;
    cache.radius = radius * 1.1f;
    cache.alpha = 0.35f * (1.0f - height / Reach);
    out.AddShadow(cache.point, cache.normal, cache.radius, cache.alpha);
}

void SceneDraw::AddText(const Text& text, DrawList& out) {
    const Rect r = text.WorldRect();
    const float scale = text.transform().lossyScale().y;
    const float size = text.fontSize() * scale;
    const TextAlign align = AlignOf(text.alignment());
    // Outline and boldness are copies of the glyphs drawn under the label, shifted a little.
    const float outline = std::max(text.outlineWidth(), 0.0f) * scale;
    const float thicken = text.bold() ? 0.035f * size : 0.0f;
    if (outline > 0.0f) {
        Color c = text.outlineColor();
        c.a *= text.color().a;
        for (int i = 0; i < 8; ++i) {
            const float angle = static_cast<float>(i) * 0.78539816f;
            const Vec2 shift = Vec2(std::cos(angle), std::sin(angle)) * outline +
                               Vec2(std::cos(angle) > 0.0f ? thicken : 0.0f, 0.0f);
            out.AddText(text.text(), r.min + shift, r.max + shift, size, c, align);
        }
    }
    if (thicken > 0.0f)
        for (float x : {0.5f * thicken, thicken})
            out.AddText(text.text(), r.min + Vec2(x, 0.0f), r.max + Vec2(x, 0.0f), size,
                        text.color(), align);
    out.AddText(text.text(), r.min, r.max, size, text.color(), align);
}

void SceneDraw::VisitUi(const Transform& t, DrawList& out) {
    const SceneObject& o = t.sceneObject();
    if (!o.activeInHierarchy()) return;
    for (int i = 0; i < o.componentCount(); ++i) {
        Component& c = o.GetComponentAt(i);
        if (!c.enabled()) continue;
        if (auto* image = As<Image>(c)) {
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
        } else if (auto* text = As<Text>(c)) {
            AddText(*text, out);
        }
    }
    for (int i = 0; i < t.childCount(); ++i)
        VisitUi(*t.GetChild(i), out);
}

}  // namespace engine
