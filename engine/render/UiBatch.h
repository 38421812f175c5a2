#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/VertexStream.h"

namespace engine {

struct DrawList;
struct Shaders;
class PictureCache;

// The UI's quads and glyphs in canvas units, batched into as few draws as the picture allows;
// untextured quads and text sample the font's atlas.
class UiBatch {
public:
    UiBatch() = default;
    ~UiBatch();
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;

    // Uploads the font's atlas.
    void Create(const Font& font);
    void Build(const DrawList& list, const Font& font, PictureCache& pictures);
    // Draws the built vertices, which lie in the stream from vertex `first`.
    void Draw(const Shaders& shaders, GLuint vertexArray, const PictureCache& pictures,
              size_t first) const;
    const std::vector<UiVertex>& vertices() const { return _vertices; }

private:
    // Runs of UI vertices sharing one texture (-1: the atlas), drawn one after the other, with
    // the box round what each covers.
    struct Run {
        int texture;
        size_t first, count;
        Vec2 min, max;
    };

    void Rect(const Vec2& min, const Vec2& max, const Vec2& uvTopLeft, const Vec2& uvBottomRight,
              const Vec4& color);
    void PlaceElement(int texture);

    GLuint _atlas = 0;
    std::vector<Run> _runs;
    std::vector<std::vector<UiVertex>> _runVertices;  // by run, while the UI is built
    std::vector<UiVertex> _element;                   // the element being built
    std::vector<UiVertex> _vertices;
    std::vector<Font::GlyphQuad> _glyphs;
};

}  // namespace engine
