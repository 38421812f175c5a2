#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

// A TrueType font baked once into a one-channel atlas (Latin-1), with a white block and the
// built-in shapes (disc, ring) below the glyphs, so that every UI quad shares the text's
// texture and draw call.
class Font {
public:
    // The first system font found: $RUBBLE_FONT, then DejaVu Sans (fonts-dejavu-core) in the
    // usual places. Empty when there is none.
    static std::string FindSystemFont();
    // Null with a message naming the file when it cannot be read or baked.
    static std::unique_ptr<Font> Load(const std::string& path, std::string* error);

    struct GlyphQuad {
        Vec2 min, max;      // canvas units, y up
        Vec2 uvMin, uvMax;  // atlas, v down
    };

    int atlasWidth() const { return AtlasWidth; }
    int atlasHeight() const { return AtlasHeight; }
    const std::vector<uint8_t>& atlas() const { return _atlas; }
    struct UvRect {
        Vec2 min, max;  // atlas coordinates, v down
    };
    // Where a shape lies in the atlas; a plain rectangle samples the centre of the white block.
    UvRect ShapeUv(UiShape shape) const;

    // Width of the widest line at this line height (canvas units).
    float Measure(std::string_view utf8, float fontSize) const;
    // Appends the glyphs of the text laid out in the box: lines split at '\n', aligned
    // horizontally, the block centred vertically. Characters outside Latin-1 show as '?'.
    void Layout(std::string_view utf8, const Vec2& boxMin, const Vec2& boxMax, float fontSize,
                TextAlign align, std::vector<GlyphQuad>& out) const;

private:
    static constexpr int AtlasWidth = 1024;
    static constexpr int AtlasHeight = 512;
    static constexpr int GlyphRows = 376;  // the glyphs' share; Latin-1 at 64 px needs ~250
    static constexpr int ShapeTop = 384;
    static constexpr int ShapeSize = 128;
    static constexpr int FirstChar = 32;
    static constexpr int CharCount = 256 - FirstChar;
    static constexpr float BakeSize = 64.0f;  // pixel height the atlas is baked at

    struct Glyph {
        uint16_t x0, y0, x1, y1;  // atlas rectangle
        float xoff, yoff, xadvance, xoff2, yoff2;
    };

    void BakeShapes();
    float LineWidth(std::string_view line, float scale) const;
    const Glyph& GlyphFor(uint32_t codepoint) const;

    std::vector<uint8_t> _atlas;
    std::array<Glyph, CharCount> _glyphs{};
    float _ascent = 0.0f;  // at BakeSize, pixels
    float _descent = 0.0f;
    float _lineGap = 0.0f;
};

// Decodes one UTF-8 sequence at text[i], advancing i; malformed bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace engine
