#include "engine/render/Renderer.h"

#include <stb_image_write.h>
#include <glm/gtx/norm.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/render/Font.h"
#include "engine/render/Frustum.h"
#include "engine/render/Gl.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Coloured meshes under one directional light with a hemispheric ambient. Vertices come placed in
// the world already (a frame's meshes are merged into one vertex stream), each with its normal
// and its mesh's colour.
constexpr const char* LitVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vNormal = aNormal;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";
constexpr const char* LitFragmentSource = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uToLight), 0.0);
    float sky = 0.85 + 0.15 * n.y;
    fragColor = vec4(vColor.rgb * (uAmbient * sky + uLightColor * diffuse), vColor.a);
}
)";

// Lines, particles and blob shadows: unlit, vertex coloured; particles and shadows are masked
// to a soft-rimmed disc by their uv.
constexpr const char* UnlitVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";
constexpr const char* UnlitFragmentSource = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec2 d = vUv - vec2(0.5);
    float r2 = dot(d, d);
    if (r2 > 0.25) discard;
    // A soft rim: the outer fifth of the radius fades out.
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.16, 0.25, r2)));
}
)";

// UI in canvas units; untextured quads sample the atlas's white block.
constexpr const char* UiVertexSource = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";
constexpr const char* UiFragmentSource = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
uniform int uPicture;  // 1: an RGBA picture tinted by the colour; 0: the atlas's coverage
out vec4 fragColor;
void main() {
    if (uPicture == 1)
        fragColor = vColor * texture(uAtlas, vUv);
    else
        fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};
// A mesh's vertex placed in the world, as the lit shader reads it.
struct LitVertex {
    Vec3 position;
    Vec3 normal;
    Vec4 color;
};
struct WorldVertex {
    Vec3 position;
    Vec4 color;
    Vec2 uv;
};
struct UiVertex {
    Vec2 position;
    Vec2 uv;
    Vec4 color;
};

Vec4 ToVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

GLuint Compile(GLenum type, const char* source, GlTarget target, std::string* error) {
    const std::string text = ShaderForTarget(source, target);
    const char* code = text.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &code, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vertex, const char* fragment, GlTarget target, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, target, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, target, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("shader link failed: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Where one kind of vertex lies in the frame's vertex stream: from vertex `first` (counted in
// its own size, so its vertex array points at the stream's start), `count` of them.
struct StreamPart {
    const void* data = nullptr;
    size_t vertexSize = 0;
    size_t count = 0;
    size_t first = 0;
    size_t Offset() const { return first * vertexSize; }
    size_t Bytes() const { return count * vertexSize; }
};

// One growing buffer holding every vertex a frame draws (meshes, the unlit world, the UI),
// written once per frame: a software rasteriser pays for each write to a buffer, and a frame's
// draws then read from one upload.
struct VertexStream {
    GLuint vbo = 0;
    size_t capacity = 0;  // bytes
    // A software rasteriser reads the vertices during the draw call itself, so there the buffer
    // is mapped once and rewritten in place every frame, which costs it nothing per frame. A GPU
    // may still be reading the last frame's vertices: there each frame is a fresh upload.
    bool persistent = false;
    void* mapped = nullptr;

    // Lays the parts out one after the other and writes them. True when the buffer was replaced
    // by a larger one, which the vertex arrays must then point at.
    bool Upload(StreamPart* parts, size_t partCount) {
        size_t end = 0;
        for (size_t i = 0; i < partCount; ++i) {
            StreamPart& part = parts[i];
            part.first = (end + part.vertexSize - 1) / part.vertexSize;
            if (part.count > 0) end = part.Offset() + part.Bytes();
        }
        if (end == 0) return false;
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        bool replaced = false;
        if (end > capacity) {
            capacity = std::max(end, capacity * 2);
            replaced = persistent;
            if (persistent && !MapPersistent()) {
                persistent = false;
                Replace();
            }
            if (!persistent)
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr,
                             GL_STREAM_DRAW);
        }
        if (mapped) {
            for (size_t i = 0; i < partCount; ++i)
                if (parts[i].count > 0)
                    std::memcpy(static_cast<char*>(mapped) + parts[i].Offset(), parts[i].data,
                                parts[i].Bytes());
            return replaced;
        }
#ifndef __EMSCRIPTEN__
        if (void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(end),
                                            GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT)) {
            for (size_t i = 0; i < partCount; ++i)
                if (parts[i].count > 0)
                    std::memcpy(static_cast<char*>(mapped) + parts[i].Offset(), parts[i].data,
                                parts[i].Bytes());
            if (glUnmapBuffer(GL_ARRAY_BUFFER)) return replaced;
        }
#endif
        for (size_t i = 0; i < partCount; ++i)
            if (parts[i].count > 0)
                glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(parts[i].Offset()),
                                static_cast<GLsizeiptr>(parts[i].Bytes()), parts[i].data);
        return replaced;
    }

private:
    // A new, bound buffer in place of the old (storage made with glBufferStorage is for life).
    void Replace() {
        glDeleteBuffers(1, &vbo);
        mapped = nullptr;
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
    }

    bool MapPersistent() {
#ifdef __EMSCRIPTEN__
        return false;
#else
        Replace();
        constexpr GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        glBufferStorage(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, flags);
        mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(capacity), flags);
        return mapped != nullptr;
#endif
    }
};

// Uploads an image (1 or 4 channels of bytes) with every mip level, each the 2x2 box average of
// the one above. Built on the CPU: a driver's glGenerateMipmap on a software rasteriser costs a
// tenth of a second for the font atlas, this a millisecond.
void UploadMipChain(const std::vector<uint8_t>& image, int width, int height, int channels) {
    const GLint internal = channels == 4 ? GL_RGBA8 : GL_R8;
    const GLenum format = channels == 4 ? GL_RGBA : GL_RED;
    const size_t c = static_cast<size_t>(channels);
    std::vector<uint8_t> level(image), next;
    int w = width, h = height;
    for (int mip = 0;; ++mip) {
        glTexImage2D(GL_TEXTURE_2D, mip, internal, w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) break;
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
        next.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * c);
        for (int y = 0; y < nh; ++y) {
            const size_t y0 = static_cast<size_t>(std::min(2 * y, h - 1)) * w;
            const size_t y1 = static_cast<size_t>(std::min(2 * y + 1, h - 1)) * w;
            for (int x = 0; x < nw; ++x) {
                const size_t x0 = static_cast<size_t>(std::min(2 * x, w - 1));
                const size_t x1 = static_cast<size_t>(std::min(2 * x + 1, w - 1));
                for (size_t k = 0; k < c; ++k) {
                    const unsigned sum = level[(y0 + x0) * c + k] + level[(y0 + x1) * c + k] +
                                         level[(y1 + x0) * c + k] + level[(y1 + x1) * c + k];
                    next[(static_cast<size_t>(y) * nw + x) * c + k] =
                        static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        }
        level.swap(next);
        w = nw;
        h = nh;
    }
}

void Attribute(GLuint index, GLint size, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
}

}  // namespace

struct Renderer::Impl {
    // A mesh as the renderer draws it: its triangles' corners one after the other (placed in
    // the world per draw, merged with every other mesh of the frame into one stream).
    struct CachedMesh {
        MeshHandle keep;  // holds the address while it keys the cache
        std::vector<MeshVertex> corners;
        // The coarse form of a round primitive, drawn where it covers few pixels; empty if none.
        std::vector<MeshVertex> coarseCorners;
        uint64_t lastUsed = 0;
        BoundingSphere bounds;  // round the vertices, in the mesh's space
    };
    // A visible draw: the corners it draws, whether its transform mirrors, its squared distance
    // from the eye, and its index in the list.
    struct Visible {
        const std::vector<MeshVertex>* corners;
        bool mirrored;
        float distance2;
        uint32_t draw;
    };
    // A round primitive covering fewer pixels than this radius is drawn in its coarse form:
    // its outline then strays from the circle by less than half a pixel.
    static constexpr float CoarseBelowPixels = 14.0f;

    GlTarget target = BuildGlTarget;
    std::unique_ptr<Font> font;
    GLuint lit = 0, unlit = 0, ui = 0;
    GLint litViewProjection = -1, litToLight = -1, litLightColor = -1, litAmbient = -1;
    GLint unlitViewProjection = -1;
    GLint uiProjection = -1, uiAtlasUnit = -1, uiPicture = -1;
    GLuint atlas = 0;
    // Pictures by DrawList::textures index: 0 not loaded yet, NoPicture when it cannot be read.
    static constexpr GLuint NoPicture = ~0u;
    std::vector<GLuint> pictures;
    // Runs of UI vertices sharing one texture (-1: the atlas), drawn one after the other, with
    // the box round what each covers.
    struct UiRun {
        int texture;
        size_t first, count;
        Vec2 min, max;
    };
    std::vector<UiRun> uiRuns;
    std::vector<std::vector<UiVertex>> uiRunVertices;  // by run, while the UI is built
    std::vector<UiVertex> uiElement;                   // the element being built
    // One vertex array per kind of vertex, each over the stream from its start.
    VertexStream stream;
    GLuint litVao = 0, worldVao = 0, uiVao = 0;
    // The round primitives and their coarse forms.
    std::pair<const Mesh*, MeshHandle> coarse[3];

    std::unordered_map<const Mesh*, CachedMesh> meshes;
    uint64_t frame = 0;

    // Below 1 the world is drawn into `sceneTarget` at that fraction of the view's size and
    // stretched over the view; the UI is drawn over it at full size, so text stays sharp.
    float worldScale = 1.0f;
    GLuint sceneTarget = 0, sceneColor = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;

    // Per-frame scratch, kept to avoid allocating once warm.
    std::vector<Visible> opaque, transparent;
    std::vector<LitVertex> litVertices;
    size_t opaqueVertexCount = 0;  // the opaque meshes' part of litVertices; the rest blends
    std::vector<WorldVertex> worldVertices;
    std::vector<UiVertex> uiVertices;
    std::vector<Font::GlyphQuad> glyphs;

    // Fences of the frames shown and not yet known to be drawn, oldest first.
    GLsync inFlight[MaxFramesInFlight] = {};
    int inFlightCount = 0;
    uint64_t framesDrawn = 0;

    ~Impl() {
        ReleaseSceneTarget();
        for (int i = 0; i < inFlightCount; ++i)
            glDeleteSync(inFlight[i]);
        glDeleteVertexArrays(1, &litVao);
        glDeleteVertexArrays(1, &worldVao);
        glDeleteVertexArrays(1, &uiVao);
        glDeleteBuffers(1, &stream.vbo);
        glDeleteTextures(1, &atlas);
        for (GLuint p : pictures)
            if (p != 0 && p != NoPicture) glDeleteTextures(1, &p);
        glDeleteProgram(lit);
        glDeleteProgram(unlit);
        glDeleteProgram(ui);
    }

    bool Init(std::string* error) {
        std::string path = Font::FindSystemFont();
        if (path.empty()) {
            if (error)
                *error =
                    "no UI font found: install fonts-dejavu-core "
                    "(/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf) or set RUBBLE_FONT";
            return false;
        }
        font = Font::Load(path, error);
        if (!font) return false;

        lit = Link(LitVertexSource, LitFragmentSource, target, error);
        unlit = Link(UnlitVertexSource, UnlitFragmentSource, target, error);
        ui = Link(UiVertexSource, UiFragmentSource, target, error);
        if (!lit || !unlit || !ui) return false;
        litViewProjection = glGetUniformLocation(lit, "uViewProjection");
        litToLight = glGetUniformLocation(lit, "uToLight");
        litLightColor = glGetUniformLocation(lit, "uLightColor");
        litAmbient = glGetUniformLocation(lit, "uAmbient");
        unlitViewProjection = glGetUniformLocation(unlit, "uViewProjection");
        uiProjection = glGetUniformLocation(ui, "uProjection");
        uiAtlasUnit = glGetUniformLocation(ui, "uAtlas");
        uiPicture = glGetUniformLocation(ui, "uPicture");

        glGenTextures(1, &atlas);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        UploadMipChain(font->atlas(), font->atlasWidth(), font->atlasHeight(), 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        int k = 0;
        for (PrimitiveType type :
             {PrimitiveType::Sphere, PrimitiveType::Cylinder, PrimitiveType::Capsule})
            coarse[k++] = {Mesh::Primitive(type).get(), Mesh::CoarsePrimitive(type)};

        glGenBuffers(1, &stream.vbo);
#ifndef __EMSCRIPTEN__
        if (target == GlTarget::Core33 &&
            (epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage"))) {
            const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const std::string_view name = renderer ? renderer : "";
            stream.persistent = name.find("llvmpipe") != std::string_view::npos ||
                                name.find("softpipe") != std::string_view::npos;
        }
#endif
        glGenVertexArrays(1, &litVao);
        glGenVertexArrays(1, &worldVao);
        glGenVertexArrays(1, &uiVao);
        PointArrays();

        if (GLenum e = glGetError(); e != GL_NO_ERROR) {
            if (error) *error = "OpenGL error during set-up: " + std::to_string(e);
            return false;
        }
        return true;
    }

    // Points each kind's vertex array at the start of the stream.
    void PointArrays() {
        glBindBuffer(GL_ARRAY_BUFFER, stream.vbo);
        glBindVertexArray(litVao);
        Attribute(0, 3, sizeof(LitVertex), offsetof(LitVertex, position));
        Attribute(1, 3, sizeof(LitVertex), offsetof(LitVertex, normal));
        Attribute(2, 4, sizeof(LitVertex), offsetof(LitVertex, color));
        glBindVertexArray(worldVao);
        Attribute(0, 3, sizeof(WorldVertex), offsetof(WorldVertex, position));
        Attribute(1, 4, sizeof(WorldVertex), offsetof(WorldVertex, color));
        Attribute(2, 2, sizeof(WorldVertex), offsetof(WorldVertex, uv));
        glBindVertexArray(uiVao);
        Attribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, position));
        Attribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
        Attribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
        glBindVertexArray(0);
    }

    // Corners of the triangles whose indices lie inside the vertex array (others would read
    // outside it) and that have an area (the poles of a round mesh have none).
    static void Corners(const Mesh& mesh, std::vector<MeshVertex>& out) {
        const size_t n = mesh.positions.size();
        out.reserve(mesh.indices.size());
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const uint32_t* tri = &mesh.indices[t];
            if (tri[0] >= n || tri[1] >= n || tri[2] >= n) continue;
            const Vec3 &a = mesh.positions[tri[0]], &b = mesh.positions[tri[1]],
                       &c = mesh.positions[tri[2]];
            if (glm::length2(glm::cross(b - a, c - a)) == 0.0f) continue;
            for (int k = 0; k < 3; ++k)
                out.push_back({mesh.positions[tri[k]], tri[k] < mesh.normals.size()
                                                           ? mesh.normals[tri[k]]
                                                           : Vec3(0, 1, 0)});
        }
    }

    CachedMesh& Cache(const MeshHandle& mesh) {
        auto [it, inserted] = meshes.try_emplace(mesh.get());
        CachedMesh& m = it->second;
        m.lastUsed = frame;
        if (!inserted) return m;
        m.keep = mesh;
        Corners(*mesh, m.corners);
        for (const auto& [fine, coarseMesh] : coarse)
            if (fine == mesh.get()) Corners(*coarseMesh, m.coarseCorners);
        m.bounds = BoundingSphere::Of(mesh->positions.data(), mesh->positions.size());
        return m;
    }

    void EvictUnused() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frame - it->second.lastUsed > MeshCacheFrames)
                it = meshes.erase(it);
            else
                ++it;
        }
    }

    // Appends a draw's corners placed in the world; a mirroring transform turns the winding
    // inside out, so each triangle's last two corners swap.
    void AddCorners(const Visible& v, const MeshDraw& d) {
        const glm::mat3 basis(d.model);
        const Vec3 offset(d.model[3]);
        const glm::mat3 normals = glm::transpose(glm::inverse(basis));
        const Vec4 color = ToVec4(d.color);
        const std::vector<MeshVertex>& corners = *v.corners;
        const size_t base = litVertices.size();
        litVertices.resize(base + corners.size());
        LitVertex* out = litVertices.data() + base;
        for (size_t i = 0; i < corners.size(); ++i)
            out[i] = {basis * corners[i].position + offset, normals * corners[i].normal, color};
        if (v.mirrored)
            for (size_t i = 0; i + 2 < corners.size(); i += 3)
                std::swap(out[i + 1], out[i + 2]);
    }

    // Culls what cannot show and fills litVertices: the opaque meshes nearest first (what lies
    // behind them is then never shaded), then the transparent ones farthest first.
    void BuildMeshes(const DrawList& list, const Mat4& viewProjection, float pixelsPerUnit) {
        litVertices.clear();
        opaqueVertexCount = 0;
        if (list.meshes.empty()) return;
        const Frustum frustum(viewProjection);
        const Vec3 eye = list.camera.position;
        opaque.clear();
        transparent.clear();
        const Mesh* lastKey = nullptr;
        CachedMesh* last = nullptr;
        for (uint32_t i = 0; i < list.meshes.size(); ++i) {
            const MeshDraw& d = list.meshes[i];
            if (!d.mesh) continue;
            if (d.mesh.get() != lastKey) {
                last = &Cache(d.mesh);
                lastKey = d.mesh.get();
            }
            if (last->corners.empty()) continue;
            const BoundingSphere b = last->bounds.Transformed(d.model);
            if (!frustum.MayShow(b.centre, b.radius)) continue;
            const float distance2 = glm::distance2(Vec3(d.model[3]), eye);
            const std::vector<MeshVertex>* corners = &last->corners;
            if (!last->coarseCorners.empty()) {
                const float away = glm::distance(b.centre, eye);
                if (away > b.radius && b.radius * pixelsPerUnit < CoarseBelowPixels * away)
                    corners = &last->coarseCorners;
            }
            const Visible v{corners, glm::determinant(glm::mat3(d.model)) < 0.0f, distance2, i};
            (d.color.a < 0.999f ? transparent : opaque).push_back(v);
        }
        std::sort(opaque.begin(), opaque.end(), [](const Visible& a, const Visible& b) {
            if (a.distance2 != b.distance2) return a.distance2 < b.distance2;
            return a.draw < b.draw;
        });
        // Blended after the opaque ones, without writing depth.
        std::sort(transparent.begin(), transparent.end(), [](const Visible& a, const Visible& b) {
            if (a.distance2 != b.distance2) return a.distance2 > b.distance2;
            return a.draw < b.draw;
        });
        for (const Visible& v : opaque)
            AddCorners(v, list.meshes[v.draw]);
        opaqueVertexCount = litVertices.size();
        for (const Visible& v : transparent)
            AddCorners(v, list.meshes[v.draw]);
    }

    void DrawMeshes(const DrawList& list, const Mat4& viewProjection, size_t first) {
        if (litVertices.empty()) return;
        glUseProgram(lit);
        glUniformMatrix4fv(litViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
        const Vec3 toLight = -glm::normalize(list.light.direction);
        const float k = list.light.intensity;
        glUniform3f(litToLight, toLight.x, toLight.y, toLight.z);
        glUniform3f(litLightColor, list.light.color.r * k, list.light.color.g * k,
                    list.light.color.b * k);
        glUniform3f(litAmbient, list.light.ambient.r, list.light.ambient.g, list.light.ambient.b);
        glBindVertexArray(litVao);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        if (opaqueVertexCount > 0)
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first),
                         static_cast<GLsizei>(opaqueVertexCount));
        if (litVertices.size() > opaqueVertexCount) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first + opaqueVertexCount),
                         static_cast<GLsizei>(litVertices.size() - opaqueVertexCount));
            glDepthMask(GL_TRUE);
        }
        glDisable(GL_CULL_FACE);
    }
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec4& color,
              bool round) {
        // Lines use the disc's centre so the mask never cuts them.
        const Vec2 uvA = round ? Vec2(0, 0) : Vec2(0.5f), uvB = round ? Vec2(1, 0) : Vec2(0.5f),
                   uvC = round ? Vec2(1, 1) : Vec2(0.5f), uvD = round ? Vec2(0, 1) : Vec2(0.5f);
        worldVertices.push_back({a, color, uvA});
        worldVertices.push_back({b, color, uvB});
        worldVertices.push_back({c, color, uvC});
        worldVertices.push_back({a, color, uvA});
        worldVertices.push_back({c, color, uvC});
        worldVertices.push_back({d, color, uvD});
    }

    void BuildLines(const DrawList& list) {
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

    void BuildParticles(const DrawList& list) {
        const Vec3 right = list.camera.rotation * Vec3(1, 0, 0);
        const Vec3 up = list.camera.rotation * Vec3(0, 1, 0);
        for (const ParticleDraw& p : list.particles) {
            const Vec3 r = right * (0.5f * p.size), u = up * (0.5f * p.size);
            Quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u,
                 ToVec4(p.color), true);
        }
    }

    void BuildShadows(const DrawList& list) {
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

    void DrawLinesAndParticles(const Mat4& viewProjection, size_t first) {
        if (worldVertices.empty()) return;
        glUseProgram(unlit);
        glUniformMatrix4fv(unlitViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(worldVao);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first),
                     static_cast<GLsizei>(worldVertices.size()));
        glDepthMask(GL_TRUE);
    }

    void UiRect(const Vec2& min, const Vec2& max, const Vec2& uvTopLeft, const Vec2& uvBottomRight,
                const Vec4& color) {
        const UiVertex bl{min, {uvTopLeft.x, uvBottomRight.y}, color};
        const UiVertex br{{max.x, min.y}, uvBottomRight, color};
        const UiVertex tr{max, {uvBottomRight.x, uvTopLeft.y}, color};
        const UiVertex tl{{min.x, max.y}, uvTopLeft, color};
        uiElement.insert(uiElement.end(), {bl, br, tr, bl, tr, tl});
    }

    // Adds the element built in uiElement to a run of its texture. Elements are drawn in list
    // order, later on top; an element may join the last run of its texture though other runs
    // came since, when it covers nothing of theirs: the picture then comes out the same with
    // fewer draws (texts and shapes between pictures share one).
    void PlaceUiElement(int texture) {
        if (uiElement.empty()) return;
        Vec2 lo = uiElement[0].position, hi = lo;
        for (const UiVertex& v : uiElement) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        size_t run = uiRuns.size();
        for (size_t i = uiRuns.size(); i-- > 0;) {
            if (uiRuns[i].texture == texture) {
                run = i;
                break;
            }
            const UiRun& r = uiRuns[i];
            const bool overlaps =
                lo.x < r.max.x && r.min.x < hi.x && lo.y < r.max.y && r.min.y < hi.y;
            if (overlaps) break;
        }
        if (run == uiRuns.size()) {
            uiRuns.push_back({texture, 0, 0, lo, hi});
            if (uiRunVertices.size() < uiRuns.size()) uiRunVertices.emplace_back();
            uiRunVertices[run].clear();
        }
        UiRun& r = uiRuns[run];
        r.min = glm::min(r.min, lo);
        r.max = glm::max(r.max, hi);
        std::vector<UiVertex>& out = uiRunVertices[run];
        out.insert(out.end(), uiElement.begin(), uiElement.end());
        uiElement.clear();
    }

    // The GL texture of picture `index`, loaded from content on first use.
    GLuint Picture(const DrawList& list, int index) {
        if (index < 0 || static_cast<size_t>(index) >= list.textures.size()) return NoPicture;
        if (pictures.size() < list.textures.size()) pictures.resize(list.textures.size(), 0);
        GLuint& p = pictures[static_cast<size_t>(index)];
        if (p != 0) return p;
        ImageData image;
        std::string problem;
        const std::string& name = list.textures[static_cast<size_t>(index)];
        problem = ContentPathProblem(name);
        if (!problem.empty() || !LoadImageFile(ContentFilePath(name), image, &problem)) {
            Log::Problem("picture {}: {}", name, problem);
            return p = NoPicture;
        }
        glGenTextures(1, &p);
        glBindTexture(GL_TEXTURE_2D, p);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        UploadMipChain(image.rgba, image.width, image.height, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return p;
    }

    void BuildUi(const DrawList& list) {
        uiVertices.clear();
        uiRuns.clear();
        uiElement.clear();
        for (const UiDraw& d : list.ui) {
            const Vec4 color = ToVec4(d.color);
            if (d.kind == UiDraw::Kind::Quad) {
                if (d.texture >= 0 && Picture(list, d.texture) != NoPicture) {
                    // Picture rows run top first, while canvas y is up.
                    UiRect(d.min, d.max, {d.shapeMin.x, 1.0f - d.shapeMax.y},
                           {d.shapeMax.x, 1.0f - d.shapeMin.y}, color);
                    PlaceUiElement(d.texture);
                    continue;
                }
                // The shape's visible part: u across, v down the atlas while canvas y is up.
                const Font::UvRect r = font->ShapeUv(d.shape);
                const Vec2 size = r.max - r.min;
                const Vec2 topLeft(r.min.x + d.shapeMin.x * size.x,
                                   r.min.y + (1.0f - d.shapeMax.y) * size.y);
                const Vec2 bottomRight(r.min.x + d.shapeMax.x * size.x,
                                       r.min.y + (1.0f - d.shapeMin.y) * size.y);
                UiRect(d.min, d.max, topLeft, bottomRight, color);
                PlaceUiElement(-1);
                continue;
            }
            if (d.firstChar + d.charCount > list.textChars.size()) continue;
            glyphs.clear();
            font->Layout(list.TextOf(d), d.min, d.max, d.fontSize, d.align, glyphs);
            for (const Font::GlyphQuad& g : glyphs)
                UiRect(g.min, g.max, g.uvMin, g.uvMax, color);
            PlaceUiElement(-1);
        }
        for (size_t i = 0; i < uiRuns.size(); ++i) {
            const std::vector<UiVertex>& v = uiRunVertices[i];
            uiRuns[i].first = uiVertices.size();
            uiRuns[i].count = v.size();
            uiVertices.insert(uiVertices.end(), v.begin(), v.end());
        }
    }

    void DrawUi(size_t first) {
        if (uiVertices.empty()) return;
        const Mat4 projection = glm::ortho(0.0f, CanvasWidth, 0.0f, CanvasHeight, -1.0f, 1.0f);
        glUseProgram(ui);
        glUniformMatrix4fv(uiProjection, 1, GL_FALSE, &projection[0][0]);
        glUniform1i(uiAtlasUnit, 0);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(uiVao);
        for (const UiRun& run : uiRuns) {
            if (run.count == 0) continue;
            const bool picture = run.texture >= 0;
            glUniform1i(uiPicture, picture ? 1 : 0);
            glBindTexture(GL_TEXTURE_2D,
                          picture ? pictures[static_cast<size_t>(run.texture)] : atlas);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first + run.first),
                         static_cast<GLsizei>(run.count));
        }
    }

    void ReleaseSceneTarget() {
        glDeleteFramebuffers(1, &sceneTarget);
        glDeleteRenderbuffers(1, &sceneColor);
        glDeleteRenderbuffers(1, &sceneDepth);
        sceneTarget = sceneColor = sceneDepth = 0;
        sceneWidth = sceneHeight = 0;
    }

    // Binds a target of the given size for the world, made or remade when the size changes.
    // False (nothing bound) when the driver refuses it: the world is then drawn at full size.
    bool BindSceneTarget(int width, int height) {
        if (sceneTarget == 0 || width != sceneWidth || height != sceneHeight) {
            ReleaseSceneTarget();
            glGenFramebuffers(1, &sceneTarget);
            glGenRenderbuffers(1, &sceneColor);
            glGenRenderbuffers(1, &sceneDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      sceneColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      sceneDepth);
            const bool complete =
                glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            if (!complete) {
                ReleaseSceneTarget();
                worldScale = 1.0f;
                return false;
            }
            sceneWidth = width;
            sceneHeight = height;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
        return true;
    }

    void Draw(const DrawList& list, int surfaceWidth, int surfaceHeight) {
        ++frame;
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, surfaceWidth, surfaceHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        const PixelRect v = FitViewport(surfaceWidth, surfaceHeight);
        if (v.width <= 0 || v.height <= 0) return;
        const int scaledWidth = std::max(1, static_cast<int>(std::lround(v.width * worldScale)));
        const int scaledHeight = std::max(1, static_cast<int>(std::lround(v.height * worldScale)));
        const bool scaled = list.hasCamera && worldScale < 1.0f &&
                            (scaledWidth < v.width || scaledHeight < v.height) &&
                            BindSceneTarget(scaledWidth, scaledHeight);
        if (scaled) {
            glViewport(0, 0, scaledWidth, scaledHeight);
        } else {
            glViewport(v.x, v.y, v.width, v.height);
            glEnable(GL_SCISSOR_TEST);
            glScissor(v.x, v.y, v.width, v.height);
        }
        const Color& bg = list.camera.background;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | (scaled ? GL_DEPTH_BUFFER_BIT : 0));

        // Every vertex of the frame first, written to the stream at once; then the draws.
        litVertices.clear();
        opaqueVertexCount = 0;
        worldVertices.clear();
        Mat4 viewProjection(1.0f);
        if (list.hasCamera) {
            const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
            viewProjection = ViewProjectionOf(list.camera, aspect);
            // Pixels a unit spans at unit distance from the eye.
            const float fov = std::clamp(list.camera.fieldOfView, 1.0f, 179.0f) * Deg2Rad;
            const float pixelsPerUnit = 0.5f * static_cast<float>(v.height) / std::tan(0.5f * fov);
            BuildMeshes(list, viewProjection, pixelsPerUnit);
            BuildShadows(list);
            BuildLines(list);
            BuildParticles(list);
        }
        BuildUi(list);
        StreamPart parts[3] = {{litVertices.data(), sizeof(LitVertex), litVertices.size()},
                               {worldVertices.data(), sizeof(WorldVertex), worldVertices.size()},
                               {uiVertices.data(), sizeof(UiVertex), uiVertices.size()}};
        if (stream.Upload(parts, 3)) PointArrays();
        if (list.hasCamera) {
            DrawMeshes(list, viewProjection, parts[0].first);
            DrawLinesAndParticles(viewProjection, parts[1].first);
        }
        if (scaled) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, scaledWidth, scaledHeight, v.x, v.y, v.x + v.width,
                              v.y + v.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(v.x, v.y, v.width, v.height);
            glEnable(GL_SCISSOR_TEST);
            glScissor(v.x, v.y, v.width, v.height);
        }
        DrawUi(parts[2].first);
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
        if (frame % 60 == 0) EvictUnused();
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(std::string* error, GlTarget target) {
#ifndef __EMSCRIPTEN__
    const bool es = target == GlTarget::Es30;
    if (epoxy_is_desktop_gl() == es || epoxy_gl_version() < (es ? 30 : 33)) {
        if (error)
            *error = es ? "OpenGL ES 3.0 or newer is needed" : "OpenGL 3.3 or newer is needed";
        return nullptr;
    }
#endif
    auto impl = std::make_unique<Impl>();
    impl->target = target;
    if (!impl->Init(error)) return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::Draw(const DrawList& list, int surfaceWidth, int surfaceHeight) {
    _impl->Draw(list, surfaceWidth, surfaceHeight);
}

void Renderer::SetWorldScale(float scale) {
    _impl->worldScale = std::clamp(scale, 0.25f, 1.0f);
}

float Renderer::worldScale() const {
    return _impl->worldScale;
}

void Renderer::ReadPixels(int surfaceWidth, int surfaceHeight, std::vector<uint8_t>& rgba) const {
    const size_t row = static_cast<size_t>(surfaceWidth) * 4;
    rgba.resize(row * static_cast<size_t>(surfaceHeight));
    if (rgba.empty()) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, surfaceWidth, surfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Blending leaves partial alpha in the framebuffer; a picture of the screen is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    // GL reads bottom row first.
    for (int y = 0; y < surfaceHeight / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(surfaceHeight - 1 - y) * row;
        std::swap_ranges(a, a + row, b);
    }
}

void Renderer::FrameShown() {
#ifndef __EMSCRIPTEN__
    Impl& m = *_impl;
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) {  // no fence to wait on: wait for everything
        glFinish();
        m.framesDrawn += static_cast<uint64_t>(m.inFlightCount) + 1;
        for (int i = 0; i < m.inFlightCount; ++i)
            glDeleteSync(m.inFlight[i]);
        m.inFlightCount = 0;
        return;
    }
    m.inFlight[m.inFlightCount++] = fence;
    // The next frame is built while this one draws; the one before must be done.
    while (m.inFlightCount >= MaxFramesInFlight) {
        GLsync oldest = m.inFlight[0];
        constexpr GLuint64 Second = 1'000'000'000;
        GLenum state = GL_TIMEOUT_EXPIRED;
        while (state == GL_TIMEOUT_EXPIRED)
            state = glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, Second);
        glDeleteSync(oldest);
        for (int i = 1; i < m.inFlightCount; ++i)
            m.inFlight[i - 1] = m.inFlight[i];
        --m.inFlightCount;
        ++m.framesDrawn;
    }
#endif
}

int Renderer::framesInFlight() const {
    return _impl->inFlightCount;
}

uint64_t Renderer::framesDrawn() const {
    return _impl->framesDrawn;
}

const Font& Renderer::font() const {
    return *_impl->font;
}

int Renderer::cachedMeshCount() const {
    return static_cast<int>(_impl->meshes.size());
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        if (error) *error = "no picture to write to " + path;
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
