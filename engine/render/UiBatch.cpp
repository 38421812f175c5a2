#include "engine/render/UiBatch.h"

#include "engine/render/DrawList.h"
#include "engine/render/MipTexture.h"
#include "engine/render/PictureCache.h"
#include "engine/render/Shaders.h"

namespace engine {

UiBatch::~UiBatch() {
    glDeleteTextures(1, &_atlas);
}

void UiBatch::Create(const Font& font) {
    _atlas = UploadMipmappedTexture(font.atlas(), font.atlasWidth(), font.atlasHeight(), 1);
}

void UiBatch::Rect(const Vec2& min, const Vec2& max, const Vec2& uvTopLeft,
                   const Vec2& uvBottomRight, const Vec4& color) {
    const UiVertex bl{min, {uvTopLeft.x, uvBottomRight.y}, color};
    const UiVertex br{{max.x, min.y}, uvBottomRight, color};
    const UiVertex tr{max, {uvBottomRight.x, uvTopLeft.y}, color};
    const UiVertex tl{{min.x, max.y}, uvTopLeft, color};
    _element.insert(_element.end(), {bl, br, tr, bl, tr, tl});
}

// Adds the element built in _element to a run of its texture. Elements are drawn in list
// order, later on top; an element may join the last run of its texture though other runs came
// since, when it covers nothing of theirs: the picture then comes out the same with fewer draws
// (texts and shapes between pictures share one).
void UiBatch::PlaceElement(int texture) {
    if (_element.empty()) return;
    Vec2 lo = _element[0].position, hi = lo;
    for (const UiVertex& v : _element) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    size_t run = _runs.size();
    for (size_t i = _runs.size(); i-- > 0;) {
        if (_runs[i].texture == texture) {
            run = i;
            break;
        }
        const Run& r = _runs[i];
        const bool overlaps = lo.x < r.max.x && r.min.x < hi.x && lo.y < r.max.y && r.min.y < hi.y;
        if (overlaps) break;
    }
    if (run == _runs.size()) {
        _runs.push_back({texture, 0, 0, lo, hi});
        if (_runVertices.size() < _runs.size()) _runVertices.emplace_back();
        _runVertices[run].clear();
    }
    Run& r = _runs[run];
    r.min = glm::min(r.min, lo);
    r.max = glm::max(r.max, hi);
    std::vector<UiVertex>& out = _runVertices[run];
    out.insert(out.end(), _element.begin(), _element.end());
    _element.clear();
}

void UiBatch::Build(const DrawList& list, const Font& font, PictureCache& pictures) {
    _vertices.clear();
    _runs.clear();
    _element.clear();
    for (const UiDraw& d : list.ui) {
        const Vec4 color = ToVec4(d.color);
        if (d.kind == UiDraw::Kind::Quad) {
            if (d.texture >= 0 && pictures.Get(list, d.texture) != PictureCache::NoPicture) {
                // Picture rows run top first, while canvas y is up.
                Rect(d.min, d.max, {d.shapeMin.x, 1.0f - d.shapeMax.y},
                     {d.shapeMax.x, 1.0f - d.shapeMin.y}, color);
                PlaceElement(d.texture);
                continue;
            }
            // The shape's visible part: u across, v down the atlas while canvas y is up.
            const Font::UvRect r = font.ShapeUv(d.shape);
            const Vec2 size = r.max - r.min;
            const Vec2 topLeft(r.min.x + d.shapeMin.x * size.x,
                               r.min.y + (1.0f - d.shapeMax.y) * size.y);
            const Vec2 bottomRight(r.min.x + d.shapeMax.x * size.x,
                                   r.min.y + (1.0f - d.shapeMin.y) * size.y);
            Rect(d.min, d.max, topLeft, bottomRight, color);
            PlaceElement(-1);
            continue;
        }
        if (d.firstChar + d.charCount > list.textChars.size()) continue;
        _glyphs.clear();
        font.Layout(list.TextOf(d), d.min, d.max, d.fontSize, d.align, _glyphs);
        for (const Font::GlyphQuad& g : _glyphs)
            Rect(g.min, g.max, g.uvMin, g.uvMax, color);
        PlaceElement(-1);
    }
    for (size_t i = 0; i < _runs.size(); ++i) {
        const std::vector<UiVertex>& v = _runVertices[i];
        _runs[i].first = _vertices.size();
        _runs[i].count = v.size();
        _vertices.insert(_vertices.end(), v.begin(), v.end());
    }
}

void UiBatch::Draw(const Shaders& shaders, GLuint vertexArray, const PictureCache& pictures,
                   size_t first) const {
    if (_vertices.empty()) return;
    const Mat4 projection = glm::ortho(0.0f, CanvasWidth, 0.0f, CanvasHeight, -1.0f, 1.0f);
    glUseProgram(shaders.ui);
    glUniformMatrix4fv(shaders.uiProjection, 1, GL_FALSE, &projection[0][0]);
    glUniform1i(shaders.uiAtlasUnit, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vertexArray);
    for (const Run& run : _runs) {
        if (run.count == 0) continue;
        const bool picture = run.texture >= 0;
        glUniform1i(shaders.uiPicture, picture ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, picture ? pictures.Loaded(run.texture) : _atlas);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first + run.first),
                     static_cast<GLsizei>(run.count));
    }
}

}  // namespace engine
