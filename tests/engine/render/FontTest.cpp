#include <gtest/gtest.h>

#include "Scratch.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/render/Font.h"

using namespace engine;

namespace {

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = Font::FindSystemFont();
        ASSERT_FALSE(path.empty()) << "the UI font (fonts-dejavu-core) is not installed";
        std::string error;
        font = Font::Load(path, &error);
        ASSERT_TRUE(font) << error;
    }

    // The box is 800 wide and 200 tall, with its middle at y 200; the expected numbers in the
    // alignment test come from these corners.
    std::vector<Font::GlyphQuad> Lay(std::string_view text, TextAlign align) const {
        std::vector<Font::GlyphQuad> out;
        font->Layout(text, {100, 100}, {900, 300}, 60, align, out);
        return out;
    }

    std::unique_ptr<Font> font;
};

TEST(NextCodepointTest, DecodesUtf8AndNeverReadsPastTheEnd) {
    struct Case {
        std::string text;
        uint32_t codepoint;
    };
    const Case cases[] = {
        {"A", 'A'},
        {"\xC3\xA9", 0xE9},             // é
        {"\xF0\x9F\x98\x80", 0x1F600},  // four bytes
        {"\xC3", 0xFFFD},               // cut short at the end
        {"\xE2\x82", 0xFFFD},
        {"\x80", 0xFFFD},  // a continuation byte on its own
        {"\xFF", 0xFFFD},
    };
    for (const Case& c : cases) {
        // The index must move by at least one byte even on bad input, or a caller looping over the
        // text would never finish; it must also stop at the end of a truncated sequence.
        size_t i = 0;
        EXPECT_EQ(NextCodepoint(c.text, i), c.codepoint) << c.text;
        EXPECT_LE(i, c.text.size()) << c.text;
        EXPECT_GT(i, 0u) << c.text;
    }
}

TEST_F(FontTest, AlignsLinesInTheBoxAndCentresTheBlock) {
    const auto left = Lay("Cash", TextAlign::Left);
    const auto right = Lay("Cash", TextAlign::Right);
    const auto centre = Lay("Cash", TextAlign::Center);
    ASSERT_EQ(left.size(), 4u);
    ASSERT_EQ(right.size(), 4u);
    ASSERT_EQ(centre.size(), 4u);
    const float width = font->Measure("Cash", 60);
    // The tolerance of 8 leaves room for the blank space beside a glyph's outline. The differences
    // below cancel that space, so they can be checked to 0.01.
    EXPECT_NEAR(left.front().min.x, 100.0f, 8.0f);
    EXPECT_NEAR(right.back().max.x, 900.0f, 8.0f);
    EXPECT_NEAR(right.front().min.x - left.front().min.x, 800.0f - width, 0.01f);
    EXPECT_NEAR(centre.front().min.x - left.front().min.x, 0.5f * (800.0f - width), 0.01f);

    // Two lines: the first above the second, the pair around the box's middle (y 200).
    const auto two = Lay("A\nA", TextAlign::Center);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_GT(two[0].min.y, two[1].max.y - 1.0f);
    EXPECT_NEAR(0.5f * (two[0].max.y + two[1].min.y), 200.0f, 12.0f);
    // A text's width is that of its widest line, so the shorter first line adds nothing.
    EXPECT_FLOAT_EQ(font->Measure("ab\ncde", 60), font->Measure("cde", 60));
}

TEST_F(FontTest, CharactersWithoutGlyphsShowAsQuestionMarks) {
    const auto euro = Lay("\xE2\x82\xAC", TextAlign::Left);  // U+20AC, outside Latin-1
    const auto question = Lay("?", TextAlign::Left);
    ASSERT_EQ(euro.size(), 1u);
    ASSERT_EQ(question.size(), 1u);
    // Equal texture coordinates mean that both characters draw the same glyph image.
    EXPECT_EQ(euro[0].uvMin, question[0].uvMin);
    EXPECT_EQ(font->Measure("\x01\xFF", 60), font->Measure("??", 60));
}

TEST(FontLoadTest, FailsNamingTheFile) {
    std::string error;
    EXPECT_FALSE(Font::Load("/nonexistent/font.ttf", &error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;

    const std::string path = testenv::ScratchPath("not-a-font.ttf");
    std::ofstream(path) << "this is not a font file, but it is long enough to be read as one";
    EXPECT_FALSE(Font::Load(path, &error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
    std::remove(path.c_str());
}

}  // namespace
