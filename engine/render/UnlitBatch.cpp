#include "engine/render/UnlitBatch.h"

#include <cmath>

#include "engine/render/DrawList.h"
#include "engine/render/Shaders.h"

namespace engine {

void UnlitBatch::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec4& color,
                      bool round) {
    // Lines use the disc's centre so the mask never cuts them.
    const Vec2 uvA = round ? Vec2(0, 0) : Vec2(0.5f), uvB = round ? Vec2(1, 0) : Vec2(0.5f),
               uvC = round ? Vec2(1, 1) : Vec2(0.5f), uvD = round ? Vec2(0, 1) : Vec2(0.5f);
    _vertices.push_back({a, color, uvA});
    _vertices.push_back({b, color, uvB});
    _vertices.push_back({c, color, uvC});
    _vertices.push_back({a, color, uvA});
    _vertices.push_back({c, color, uvC});
    _vertices.push_back({d, color, uvD});
}

void UnlitBatch::Build(const DrawList& list) {
    BuildShadows(list);
    BuildLines(list);
    BuildParticles(list);
}

void UnlitBatch::BuildLines(const DrawList& list) {
    const Vec3 eye = list.camera.position;
    for (const LineDraw& line : list.lines) {
        if (line.firstPoint + line.pointCount > list.linePoints.size()) continue;
        const Vec3* p = &list.linePoints[line.firstPoint];
        const uint32_t segments = line.loop ? line.pointCount : line.pointCount - 1;
        const Vec4 color = ToVec4(line.color);
        for (uint32_t s = 0; s < segments; ++s) {
            const Vec3 a = p[s], b = p[(s + 1) % line.pointCount];
            const Vec3 along = b - a;
            Vec3 side = glm::cross(along, eye - 0.5f * (a + b));
            const float len = glm::length(side);
            if (len < 1e-6f) continue;
            side *= 0.5f * line.width / len;
            Quad(a - side, b - side, b + side, a + side, color, false);
        }
    }
}

void UnlitBatch::BuildParticles(const DrawList& list) {
    const Vec3 right = list.camera.rotation * Vec3(1, 0, 0);
    const Vec3 up = list.camera.rotation * Vec3(0, 1, 0);
    for (const ParticleDraw& p : list.particles) {
        const Vec3 r = right * (0.5f * p.size), u = up * (0.5f * p.size);
        Quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u,
             ToVec4(p.color), true);
    }
}

void UnlitBatch::BuildShadows(const DrawList& list) {
    for (const ShadowDraw& s : list.shadows) {
        const Vec3 n = glm::length(s.normal) > 1e-6f ? glm::normalize(s.normal) : Vec3(0, 1, 0);
        const Vec3 helper = std::abs(n.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
        const Vec3 u = glm::normalize(glm::cross(helper, n)) * s.radius;
        const Vec3 v = glm::cross(n, u);
        // Lifted off the surface so it does not fight the ground for depth.
        const Vec3 c = s.position + n * 0.02f;
        Quad(c - u - v, c + u - v, c + u + v, c - u + v, Vec4(0, 0, 0, s.alpha), true);
    }
}

void UnlitBatch::Draw(const Shaders& shaders, GLuint vertexArray, const Mat4& viewProjection,
                      size_t first) const {
    if (_vertices.empty()) return;
    glUseProgram(shaders.unlit);
    glUniformMatrix4fv(shaders.unlitViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(_vertices.size()));
    glDepthMask(GL_TRUE);
}

}  // namespace engine
