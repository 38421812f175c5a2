#include "engine/view/Mesh.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr float Pi = 3.14159265358979f;

// Corners must run around the edge, counter-clockwise as seen from the side n points to. Each quad
// gets its own four vertices, so neighbouring faces keep separate normals and a hard edge. A
// second quad starts at base 4 and adds the triangles 4, 5, 6 and 4, 6, 7.
void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (const Vec3& p : {a, b, c, d}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}

Mesh MakeBox() {
    Mesh m;
    const float h = 0.5f;
    // Each face: corners counter-clockwise seen from outside.
    AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    return m;
}

// A surface of revolution about y from a profile of (radius, y, normal) rings.
struct Ring {
    float radius, y;
    Vec2 normal;  // (radial, y)
};

// Rings must be ordered from top to bottom, or the triangles face inwards. Each ring has segments
// + 1 vertices, the last at the same place as the first, so the strip closes without wrapping
// indices. Angle 0 points along +z and grows towards +x.
void AddRevolution(Mesh& m, const std::vector<Ring>& rings, int segments) {
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (const Ring& r : rings) {
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * Pi * static_cast<float>(s) / static_cast<float>(segments);
            float cx = std::sin(a), cz = std::cos(a);
            m.positions.push_back({r.radius * cx, r.y, r.radius * cz});
            m.normals.push_back(glm::normalize(Vec3(r.normal.x * cx, r.normal.y, r.normal.x * cz)));
        }
    }
    uint32_t stride = static_cast<uint32_t>(segments + 1);
    // Comparing i + 1 avoids subtracting from an unsigned size, which would wrap for an empty
    // list.
    for (uint32_t i = 0; i + 1 < rings.size(); ++i) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // a and b are neighbours on the upper ring, c and d lie below them. With 24 segments
            // the stride is 25, so ring 1 at s = 0 gives 25, 26, 50 and 51 when base is 0.
            uint32_t a = base + i * stride + s, b = a + 1, c = a + stride, d = c + 1;
            // Rings go from top to bottom.
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    }
}

// A fan around a centre vertex. The rim has its own vertices, so a cylinder's cap keeps a flat
// normal apart from its side. Looking from below reverses the apparent direction, hence the
// swapped a and b when up is false.
void AddDisc(Mesh& m, float y, float radius, bool up, int segments) {
    uint32_t centre = static_cast<uint32_t>(m.positions.size());
    Vec3 n(0, up ? 1.0f : -1.0f, 0);
    m.positions.push_back({0, y, 0});
    m.normals.push_back(n);
    for (int s = 0; s <= segments; ++s) {
        float a = 2.0f * Pi * static_cast<float>(s) / static_cast<float>(segments);
        m.positions.push_back({radius * std::sin(a), y, radius * std::cos(a)});
        m.normals.push_back(n);
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        uint32_t a = centre + 1 + s, b = a + 1;
        if (up)
            m.indices.insert(m.indices.end(), {centre, a, b});
        else
            m.indices.insert(m.indices.end(), {centre, b, a});
    }
}

// A unit-diameter sphere. The first and last rings shrink to the poles, where half the triangles
// have practically no area. The defaults give 17 rings of 25 vertices, 425 in all.
Mesh MakeSphere(int segments = 24, int stacks = 16) {
    Mesh m;
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        float phi = Pi * static_cast<float>(i) / static_cast<float>(stacks);
        float r = std::sin(phi), y = std::cos(phi);
        rings.push_back({0.5f * r, 0.5f * y, {r, y}});
    }
    AddRevolution(m, rings, segments);
    return m;
}

// Radius 0.5 and height 2, from y = -1 to 1.
Mesh MakeCylinder(int segments = 24) {
    Mesh m;
    AddRevolution(m, {{0.5f, 1.0f, {1, 0}}, {0.5f, -1.0f, {1, 0}}}, segments);
    AddDisc(m, 1.0f, 0.5f, true, segments);
    AddDisc(m, -1.0f, 0.5f, false, segments);
    return m;
}

Mesh MakeCapsule(int segments = 24, int capStacks = 8) {
    Mesh m;
    std::vector<Ring> rings;
    for (int i = 0; i <= capStacks; ++i) {
        float phi = 0.5f * Pi * static_cast<float>(i) / static_cast<float>(capStacks);
        rings.push_back(
            {0.5f * std::sin(phi), 0.5f + 0.5f * std::cos(phi), {std::sin(phi), std::cos(phi)}});
    }
    // Repeats the equator 1 lower, at y = -0.5 instead of 0.5. AddRevolution joins the two equal
    // rings, and that band is the straight side, so the capsule reaches from y = 1 to -1.
    for (int i = 0; i <= capStacks; ++i) {
        float phi = 0.5f * Pi + 0.5f * Pi * static_cast<float>(i) / static_cast<float>(capStacks);
        rings.push_back(
            {0.5f * std::sin(phi), -0.5f + 0.5f * std::cos(phi), {std::sin(phi), std::cos(phi)}});
    }
    AddRevolution(m, rings, segments);
    return m;
}

Mesh MakePlane() {
    Mesh m;
    AddQuad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
    return m;
}

}  // namespace

// Extents are half sizes: the cylinder, spanning -1 to 1 in y, gets 1 there. Call it again after
// changing positions, as nothing here updates bounds by itself.
void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds = {};
        return;
    }
    Vec3 lo = positions[0], hi = positions[0];
    for (const Vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds.center = (lo + hi) * 0.5f;
    bounds.extents = (hi - lo) * 0.5f;
}

// The meshes are built together on the first call and then shared. The enumerator's value is the
// index, so the order of the array must match PrimitiveType.
std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveType type) {
    static const std::array<std::shared_ptr<const Mesh>, 5> meshes = [] {
        auto make = [](Mesh m, const char* name) {
            m.name = name;
            m.RecalculateBounds();
            return std::make_shared<const Mesh>(std::move(m));
        };
        return std::array<std::shared_ptr<const Mesh>, 5>{
            make(MakeBox(), "Box"), make(MakeSphere(), "Sphere"), make(MakeCylinder(), "Cylinder"),
            make(MakeCapsule(), "Capsule"), make(MakePlane(), "Plane")};
    }();
    return meshes[static_cast<size_t>(type)];
}

std::shared_ptr<const Mesh> Mesh::CoarsePrimitive(PrimitiveType type) {
    static const std::array<std::shared_ptr<const Mesh>, 5> meshes = [] {
        auto make = [](Mesh m, const char* name) {
            m.name = name;
            m.RecalculateBounds();
            return std::make_shared<const Mesh>(std::move(m));
        };
        return std::array<std::shared_ptr<const Mesh>, 5>{
            Primitive(PrimitiveType::Box), make(MakeSphere(12, 8), "Sphere (coarse)"),
            make(MakeCylinder(12), "Cylinder (coarse)"),
            make(MakeCapsule(12, 4), "Capsule (coarse)"), Primitive(PrimitiveType::Plane)};
    }();
    return meshes[static_cast<size_t>(type)];
}

}  // namespace engine
