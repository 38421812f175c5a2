#include "engine/render/Renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Font.h"
#include "engine/render/FrameFences.h"
#include "engine/render/Gl.h"
#include "engine/render/MeshBatch.h"
#include "engine/render/PictureCache.h"
#include "engine/render/SceneTarget.h"
#include "engine/render/Shaders.h"
#include "engine/render/UiBatch.h"
#include "engine/render/UnlitBatch.h"
#include "engine/render/VertexStream.h"

namespace engine {
namespace {

// Draws into the letterboxed view of the surface, nothing outside it.
void DrawIntoView(const PixelRect& v) {
    glViewport(v.x, v.y, v.width, v.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(v.x, v.y, v.width, v.height);
}

}  // namespace

// The frame: every vertex built first and written to the stream at once, then the world's draws
// (into the scene target below full scale), then the UI over them.
struct Renderer::Impl {
    GlTarget target = BuildGlTarget;
    std::unique_ptr<Font> font;
    Shaders shaders;
    VertexStream stream;
    VertexArrays arrays;
    MeshBatch meshes;
    UnlitBatch unlit;
    PictureCache pictures;
    UiBatch ui;
    // Below 1 the world is drawn into `scene` at that fraction of the view's size.
    float worldScale = 1.0f;
    SceneTarget scene;
    FrameFences fences;
    // Counts Draw() calls; it is the clock that lastUsed is measured against.
    uint64_t frame = 0;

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
        if (!shaders.Build(target, error)) return false;
        ui.Create(*font);
        meshes.Create();
        stream.Create(target);
        arrays.Create(stream.buffer());
        if (GLenum e = glGetError(); e != GL_NO_ERROR) {
            if (error) *error = "OpenGL error during set-up: " + std::to_string(e);
            return false;
        }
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
        bool scaled = list.hasCamera && worldScale < 1.0f &&
                      (scaledWidth < v.width || scaledHeight < v.height);
        if (scaled && !scene.Bind(scaledWidth, scaledHeight)) {
            scaled = false;  // the driver refused the target: the world is drawn at full size
            worldScale = 1.0f;
        }
        if (scaled)
            glViewport(0, 0, scaledWidth, scaledHeight);
        else
            DrawIntoView(v);
        const Color& bg = list.camera.background;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | (scaled ? GL_DEPTH_BUFFER_BIT : 0));

        meshes.Clear();
        unlit.Clear();
        Mat4 viewProjection(1.0f);
        if (list.hasCamera) {
            const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
            viewProjection = ViewProjectionOf(list.camera, aspect);
            // Pixels a unit spans at unit distance from the eye.
            const float fov = std::clamp(list.camera.fieldOfView, 1.0f, 179.0f) * Deg2Rad;
            const float pixelsPerUnit = 0.5f * static_cast<float>(v.height) / std::tan(0.5f * fov);
            meshes.Build(list, viewProjection, pixelsPerUnit, frame);
            unlit.Build(list);
        }
        ui.Build(list, *font, pictures);
        StreamPart parts[3] = {
            {meshes.vertices().data(), sizeof(LitVertex), meshes.vertices().size()},
            {unlit.vertices().data(), sizeof(WorldVertex), unlit.vertices().size()},
            {ui.vertices().data(), sizeof(UiVertex), ui.vertices().size()}};
        if (stream.Upload(parts, 3)) arrays.Point(stream.buffer());
        if (list.hasCamera) {
            meshes.Draw(list, shaders, arrays.lit, viewProjection, parts[0].first);
            unlit.Draw(shaders, arrays.world, viewProjection, parts[1].first);
        }
        if (scaled) {
            scene.Show(v);
            DrawIntoView(v);
        }
        ui.Draw(shaders, arrays.ui, pictures, parts[2].first);
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
        if (frame % 60 == 0) meshes.EvictUnused(frame, MeshCacheFrames);
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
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

// Reads the framebuffer bound for reading, so it must run before its contents are lost. The result
// is RGBA with the top row first, as WritePng() takes it.
void Renderer::ReadPixels(int surfaceWidth, int surfaceHeight, std::vector<uint8_t>& rgba) const {
    const size_t row = static_cast<size_t>(surfaceWidth) * 4;
    rgba.resize(row * static_cast<size_t>(surfaceHeight));
    if (rgba.empty()) return;
    // Rows must follow each other without padding, because the row arithmetic below assumes
    // exactly width x 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, surfaceWidth, surfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Blending leaves partial alpha in the framebuffer; a picture of the screen is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    // GL reads bottom row first.
    for (int y = 0; y < surfaceHeight / 2; ++y) {
        // Swaps row y with its mirror from the other end. With height 5, rows 0 and 1 trade places
        // with 4 and 3, and the middle row stays.
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(surfaceHeight - 1 - y) * row;
        std::swap_ranges(a, a + row, b);
    }
}

void Renderer::FrameShown() {
    _impl->fences.FrameShown();
}

int Renderer::framesInFlight() const {
    return _impl->fences.inFlight();
}

uint64_t Renderer::framesDrawn() const {
    return _impl->fences.drawn();
}

// Create() hands out a Renderer only once the font has loaded, so the pointer is set. The
// reference lasts as long as the renderer.
const Font& Renderer::font() const {
    return *_impl->font;
}

int Renderer::cachedMeshCount() const {
    return _impl->meshes.cachedCount();
}

// Expects tightly packed RGBA. Returns false, with a message if error is given, for an empty size,
// a short buffer or a failed write.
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
