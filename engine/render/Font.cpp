/*
 * Bakes a TrueType font and a few UI shapes into one greyscale atlas, then turns strings into
 * textured rectangles that point into it. Load() does the baking once: glyphs go into the upper
 * rows, shapes into the rows below, and the glyph metrics are kept at the baked pixel height.
 * Measuring and layout afterwards only read those metrics and scale them by the wanted size over
 * the baked one. Both split text at newlines and decode it in the same way, so measured widths
 * match laid-out ones.
 */
#include "engine/render/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace engine {

// Needs i < text.size(). A call consumes at least one byte even on malformed input, so loops that
// advance through it end.
uint32_t NextCodepoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t b = byte(i++);
    if (b < 0x80) return b;
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits: 5, 4 or 3 for one, two or three extra bytes. For C3 A9,
    // 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives 0xE9.
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is left unread, so a valid character right after a cut-off sequence
        // still decodes.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

std::string Font::FindSystemFont() {
    // Returned without a check that the file exists; a wrong path shows up as an error from
    // Load().
    if (const char* env = std::getenv("RUBBLE_FONT"); env && *env) return env;
    for (const char* path :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
          "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/local/share/fonts/DejaVuSans.ttf"}) {
        if (std::ifstream(path).good()) return path;
    }
    return {};
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    const auto fail = [&](const std::string& why) -> std::unique_ptr<Font> {
        if (error) *error = "font " + path + ": " + why;
        return nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // stb_truetype keeps a pointer into data here, so data must stay alive and unmoved until the
    // last use of info.
    stbtt_fontinfo info;
    if (data.empty() || stbtt_GetNumberOfFonts(data.data()) < 1 ||
        !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
        return fail("not a TrueType font");

    auto font = std::unique_ptr<Font>(new Font());
    font->_atlas.assign(static_cast<size_t>(AtlasWidth) * AtlasHeight, 0);
    stbtt_pack_context pack;
    // The packer is told of GlyphRows rows only, which keeps glyphs out of the shape rows from
    // ShapeTop down. The 2 texels of padding keep neighbours from bleeding under filtering.
    if (!stbtt_PackBegin(&pack, font->_atlas.data(), AtlasWidth, GlyphRows, AtlasWidth, 2, nullptr))
        return fail("atlas could not be set up");
    // Missing characters keep their zeroed entry in packed, and GlyphFor() recognises them by the
    // zero advance.
    stbtt_PackSetSkipMissingCodepoints(&pack, 1);
    std::array<stbtt_packedchar, CharCount> packed{};
    // The result also reads as failure for skipped glyphs, so check what was packed instead.
    stbtt_PackFontRange(&pack, data.data(), 0, BakeSize, FirstChar, CharCount, packed.data());
    stbtt_PackEnd(&pack);
    // Printable ASCII must be complete, which also guarantees the '?' that GlyphFor() falls back
    // to. Space is left out because it has no ink and would fail the test.
    for (int c = '!'; c <= '~'; ++c) {
        const stbtt_packedchar& p = packed[c - FirstChar];
        if (p.x1 <= p.x0 || p.xadvance <= 0.0f)
            return fail("glyph '" + std::string(1, static_cast<char>(c)) +
                        "' missing or not packed");
    }
    for (int i = 0; i < CharCount; ++i) {
        const stbtt_packedchar& p = packed[i];
        font->_glyphs[i] = {p.x0, p.y0, p.x1, p.y1, p.xoff, p.yoff, p.xadvance, p.xoff2, p.yoff2};
    }
    font->BakeShapes();

    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    // Maps ascent minus descent to 64 pixels; descent is normally negative, being below the
    // baseline. Scaling by fontSize / BakeSize therefore makes that span equal fontSize.
    float scale = stbtt_ScaleForPixelHeight(&info, BakeSize);
    font->_ascent = static_cast<float>(ascent) * scale;
    font->_descent = static_cast<float>(descent) * scale;
    font->_lineGap = static_cast<float>(lineGap) * scale;
    return font;
}

// Shapes sit side by side below the glyphs, a shape's width apart so that mipmaps do not blend
// them: disc, ring, then the white block.
void Font::BakeShapes() {
    // With a shape size of 128: centre 64, outer radius 62 and inner radius 48.36. The 2 texels
    // outside the disc stay empty for its soft edge.
    const float centre = 0.5f * ShapeSize, outer = centre - 2.0f, inner = outer * 0.78f;
    for (int y = 0; y < ShapeSize; ++y) {
        for (int x = 0; x < ShapeSize; ++x) {
            const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
            // Coverage falls from 1 to 0 over one texel around the edge: at d = 61.5 it is 1, at
            // 62 it is 0.5, at 62.5 it is 0.
            const float disc = std::clamp(outer - d + 0.5f, 0.0f, 1.0f);
            const float ring = disc * std::clamp(d - inner + 0.5f, 0.0f, 1.0f);
            uint8_t* row = &_atlas[static_cast<size_t>(ShapeTop + y) * AtlasWidth];
            row[x] = static_cast<uint8_t>(std::lround(disc * 255.0f));
            // The ring starts at x = 256, leaving columns 128 to 255 empty after the disc.
            row[2 * ShapeSize + x] = static_cast<uint8_t>(std::lround(ring * 255.0f));
        }
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            _atlas[static_cast<size_t>(ShapeTop + y) * AtlasWidth + 4 * ShapeSize + x] = 255;
}

Font::UvRect Font::ShapeUv(UiShape shape) const {
    const auto px = [](float x, float y) {
        return Vec2(x / AtlasWidth, (ShapeTop + y) / static_cast<float>(AtlasHeight));
    };
    switch (shape) {
        case UiShape::Disc:
            return {px(0, 0), px(ShapeSize, ShapeSize)};
        case UiShape::Ring:
            return {px(2 * ShapeSize, 0), px(3 * ShapeSize, ShapeSize)};
        default: {
            // Both corners are the same point, texel (516, 388) in the middle of the 8 x 8 block,
            // so filtering finds white on each side.
            const Vec2 white = px(4 * ShapeSize + 4, 4);
            return {white, white};
        }
    }
}

// Codes outside 32 to 255, control characters included, become '?'. The returned reference points
// into the font.
const Font::Glyph& Font::GlyphFor(uint32_t codepoint) const {
    if (codepoint < FirstChar || codepoint >= FirstChar + CharCount) codepoint = '?';
    const Glyph& g = _glyphs[codepoint - FirstChar];
    // Skipped (missing) glyphs have no advance; show them as '?' too.
    if (g.xadvance == 0.0f && codepoint != '?') return _glyphs['?' - FirstChar];
    return g;
}

float Font::LineWidth(std::string_view line, float scale) const {
    float w = 0.0f;
    // NextCodepoint() advances i, hence no increment in the loop.
    for (size_t i = 0; i < line.size();)
        w += GlyphFor(NextCodepoint(line, i)).xadvance;
    return w * scale;
}

float Font::Measure(std::string_view utf8, float fontSize) const {
    const float scale = fontSize / BakeSize;
    float widest = 0.0f;
    size_t start = 0;
    // The <= lets empty text and a trailing newline yield a final empty line; start then becomes
    // size + 1 and ends the loop.
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        widest = std::max(widest, LineWidth(utf8.substr(start, end - start), scale));
        start = end + 1;
    }
    return widest;
}

void Font::Layout(std::string_view utf8, const Vec2& boxMin, const Vec2& boxMax, float fontSize,
                  TextAlign align, std::vector<GlyphQuad>& out) const {
    if (!(fontSize > 0.0f)) return;
    const float scale = fontSize / BakeSize;
    int lines = 1;
    // One line more than there are newlines, matching the split below: "a\nb" gives 2.
    for (char c : utf8)
        lines += c == '\n';
    const float advance = (_ascent - _descent + _lineGap) * scale;
    const float blockHeight = (lines - 1) * advance + (_ascent - _descent) * scale;
    const float centreY = 0.5f * (boxMin.y + boxMax.y);
    // Places the first baseline so that the block is centred. With centre 100, ascent 50, descent
    // -14 and scale 1, the block is 64 high and the baseline 100 + 32 - 50 = 82, so it spans 68 to
    // 132.
    float baseline = centreY + 0.5f * blockHeight - _ascent * scale;

    size_t start = 0;
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        std::string_view line = utf8.substr(start, end - start);
        const float width = LineWidth(line, scale);
        float x = align == TextAlign::Left    ? boxMin.x
                  : align == TextAlign::Right ? boxMax.x - width
                                              : 0.5f * (boxMin.x + boxMax.x - width);
        for (size_t i = 0; i < line.size();) {
            const Glyph& g = GlyphFor(NextCodepoint(line, i));
            // Glyphs without ink, such as space, add no quad but still move x on.
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                GlyphQuad q;
                // The atlas is baked y down; the canvas is y up.
                q.min = {x + g.xoff * scale, baseline - g.yoff2 * scale};
                q.max = {x + g.xoff2 * scale, baseline - g.yoff * scale};
                q.uvMin = {static_cast<float>(g.x0) / AtlasWidth,
                           static_cast<float>(g.y0) / AtlasHeight};
                q.uvMax = {static_cast<float>(g.x1) / AtlasWidth,
                           static_cast<float>(g.y1) / AtlasHeight};
                out.push_back(q);
            }
            x += g.xadvance * scale;
        }
        baseline -= advance;
        start = end + 1;
    }
}

}  // namespace engine
