#include "engine/render/DrawList.h"

#include <algorithm>

namespace engine {

void DrawList::Clear() {
    hasCamera = false;
    camera = DrawCamera{};
    light = DirectionalLight{};
    meshes.clear();
    lines.clear();
    linePoints.clear();
    particles.clear();
    shadows.clear();
    ui.clear();
    textChars.clear();
}

// A null handle or a mesh without indices adds no entry, so this method never stores a null mesh.
void DrawList::AddMesh(const MeshHandle& mesh, const Mat4& model, const Color& color) {
    if (!mesh || mesh->indices.empty()) return;
    meshes.push_back({mesh, model, color});
}

void DrawList::AddLine(const Vec3* points, size_t count, float width, const Color& color,
                       bool loop) {
    if (count < 2 || !(width > 0.0f)) return;  // NaN too
    LineDraw d;
    // Read before the append: with 5 points already pooled, a 3-point line gets firstPoint 5 and
    // pointCount 3.
    d.firstPoint = static_cast<uint32_t>(linePoints.size());
    d.pointCount = static_cast<uint32_t>(count);
    d.width = width;
    d.color = color;
    d.loop = loop;
    linePoints.insert(linePoints.end(), points, points + count);
    lines.push_back(d);
}

void DrawList::AddParticle(const Vec3& position, float size, const Color& color) {
    // The negated comparisons also turn away a NaN size or alpha.
    if (!(size > 0.0f) || !(color.a > 0.0f)) return;
    particles.push_back({position, size, color});
}

void DrawList::AddShadow(const Vec3& position, const Vec3& normal, float radius, float alpha) {
    if (!(radius > 0.0f) || !(alpha > 0.0f)) return;
    shadows.push_back({position, normal, radius, alpha});
}

void DrawList::AddQuad(const Vec2& min, const Vec2& max, const Color& color, UiShape shape,
                       const Vec2& shapeMin, const Vec2& shapeMax) {
    if (!(max.x > min.x) || !(max.y > min.y) || !(color.a > 0.0f)) return;
    UiDraw d;
    d.kind = UiDraw::Kind::Quad;
    d.min = min;
    d.max = max;
    d.color = color;
    d.shape = shape;
    d.shapeMin = shapeMin;
    d.shapeMax = shapeMax;
    ui.push_back(d);
}

void DrawList::AddImage(const Vec2& min, const Vec2& max, const Color& color,
                        std::string_view texture, const Vec2& shapeMin, const Vec2& shapeMax) {
    const size_t before = ui.size();
    AddQuad(min, max, color, UiShape::Rect, shapeMin, shapeMax);
    if (ui.size() == before) return;
    auto it = std::find(textures.begin(), textures.end(), texture);
    if (it == textures.end()) it = textures.insert(textures.end(), std::string(texture));
    ui.back().texture = static_cast<int>(it - textures.begin());
}

void DrawList::AddText(std::string_view text, const Vec2& min, const Vec2& max, float fontSize,
                       const Color& color, TextAlign align) {
    if (text.empty() || !(fontSize > 0.0f) || !(color.a > 0.0f)) return;
    UiDraw d;
    d.kind = UiDraw::Kind::Text;
    d.min = min;
    d.max = max;
    d.color = color;
    d.firstChar = static_cast<uint32_t>(textChars.size());
    // Bytes, not characters: a two-byte UTF-8 letter counts as 2.
    d.charCount = static_cast<uint32_t>(text.size());
    d.fontSize = fontSize;
    d.align = align;
    textChars.append(text);
    ui.push_back(d);
}

}  // namespace engine
