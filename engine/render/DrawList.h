#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/view/Mesh.h"

namespace engine {

// The UI canvas in reference units: portrait, origin bottom-left, y up.
inline constexpr float CanvasWidth = 1080.0f;
inline constexpr float CanvasHeight = 1920.0f;

struct DrawCamera {
    Vec3 position{0.0f};
    Quat rotation = QuatIdentity();  // looks along its +z, +y up
    float fieldOfView = 60.0f;       // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Color background{0.47f, 0.71f, 0.86f, 1.0f};
};

struct DirectionalLight {
    Vec3 direction = glm::normalize(Vec3(-0.35f, -0.8f, 0.5f));  // the way the light travels
    Color color{1.0f, 0.97f, 0.92f, 1.0f};
    float intensity = 0.6f;
    Color ambient{0.5f, 0.52f, 0.56f, 1.0f};
};

struct MeshDraw {
    MeshHandle mesh;
    Mat4 model{1.0f};
    Color color;
};

// A polyline drawn as a camera-facing ribbon; its points are a range of DrawList::linePoints.
struct LineDraw {
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
    float width = 0.1f;  // world units
    Color color;
    bool loop = false;
};

// A round, camera-facing sprite.
struct ParticleDraw {
    Vec3 position{0.0f};
    float size = 0.1f;  // diameter, world units
    Color color;
};

// A soft dark disc on the ground under a moving object.
struct ShadowDraw {
    Vec3 position{0.0f};  // on the surface
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float radius = 0.5f;
    float alpha = 0.35f;
};

enum class TextAlign { Left, Center, Right };

// What a UI quad shows in its rectangle: all of it, or a disc or ring inscribed in it.
enum class UiShape { Rect, Disc, Ring };

// One UI element in canvas units, drawn in list order (later on top).
struct UiDraw {
    enum class Kind { Quad, Text } kind = Kind::Quad;
    Vec2 min{0.0f};  // Quad: rectangle corners; Text: the layout box
    Vec2 max{0.0f};
    Color color;
    // Quad only: the shape, and the part of it that shows (0..1 across the shape's full
    // rectangle; a filled image shows part of its width).
    UiShape shape = UiShape::Rect;
    Vec2 shapeMin{0.0f};
    Vec2 shapeMax{1.0f};
    // Text only: a range of DrawList::textChars, laid out in the box, centred vertically.
    uint32_t firstChar = 0;
    uint32_t charCount = 0;
    float fontSize = 48.0f;  // line height in canvas units
    TextAlign align = TextAlign::Center;
    // Quad only: a picture (index into DrawList::textures) shown instead of the shape, tinted
    // by the colour; -1 for none.
    int texture = -1;
};

// Everything one frame draws, in plain data: a scene adapter fills it from the world's
// components and the GL backend consumes it. Clear() keeps the capacity, so a list reused every
// frame stops allocating once warm.
struct DrawList {
    DrawCamera camera;
    bool hasCamera = false;  // without one, only the background and the UI are drawn
    DirectionalLight light;
    std::vector<MeshDraw> meshes;
    std::vector<LineDraw> lines;
    std::vector<Vec3> linePoints;
    std::vector<ParticleDraw> particles;
    std::vector<ShadowDraw> shadows;
    std::vector<UiDraw> ui;
    std::string textChars;
    // Content paths of the pictures UI quads show. Kept across Clear(): a handful of names that
    // the renderer caches by index.
    std::vector<std::string> textures;

    void Clear();
    void AddMesh(const MeshHandle& mesh, const Mat4& model, const Color& color);
    void AddLine(const Vec3* points, size_t count, float width, const Color& color,
                 bool loop = false);
    void AddParticle(const Vec3& position, float size, const Color& color);
    void AddShadow(const Vec3& position, const Vec3& normal, float radius, float alpha);
    void AddQuad(const Vec2& min, const Vec2& max, const Color& color,
                 UiShape shape = UiShape::Rect, const Vec2& shapeMin = Vec2(0.0f),
                 const Vec2& shapeMax = Vec2(1.0f));
    // A quad showing part of a picture (shapeMin..shapeMax of it, 0..1 from the bottom left).
    void AddImage(const Vec2& min, const Vec2& max, const Color& color, std::string_view texture,
                  const Vec2& shapeMin = Vec2(0.0f), const Vec2& shapeMax = Vec2(1.0f));
    void AddText(std::string_view text, const Vec2& min, const Vec2& max, float fontSize,
                 const Color& color, TextAlign align = TextAlign::Center);
    std::string_view TextOf(const UiDraw& d) const {
        return std::string_view(textChars).substr(d.firstChar, d.charCount);
    }
};

}  // namespace engine
