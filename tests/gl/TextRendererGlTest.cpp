#include "engine/TextRenderer.h"

#include "engine/Shader.h"

#include "support/GlContext.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 64;

std::string fontPath() {
    const std::string ours = std::string(TAVIX_SOURCE_DIR) + "/assets/fonts/robo.ttf";
    if (std::filesystem::exists(ours)) {
        return ours;
    }
    return "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
}

// Renders text into an offscreen RGBA target with the game's text program.
class TextRendererGl : public tavixtest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        const std::string dir = std::string(TAVIX_SOURCE_DIR) + "/assets/shaders/";
        shader = std::make_unique<Shader>(dir + "type_vert.glsl", dir + "type_frag.glsl", "");
        for (const char* name : {"textColor", "text", "projection"}) shader->addUniform(name);
        shader->setUniform("text", 0);
        shader->setUniform("projection", glm::ortho(0.0f, float(kWidth), 0.0f, float(kHeight)));

        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        clear();
    }
    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &color);
    }

    static void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static std::vector<unsigned char> image() {
        std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static int litPixels(const std::vector<unsigned char>& pixels) {
        int lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] > 0 ? 1 : 0;
        return lit;
    }

    std::vector<unsigned char> draw(TextRenderer& renderer, const std::string& text, float x, float scale) {
        clear();
        renderer.renderText(text, x, 16.0f, scale, glm::vec3(1.0f, 1.0f, 1.0f));
        return image();
    }

    std::unique_ptr<Shader> shader;
    GLuint fbo = 0;
    GLuint color = 0;
};

TEST_F(TextRendererGl, GlyphsLeavePixelsAndTheStateIsRestored) {
    TextRenderer renderer(fontPath(), 32, shader.get());
    EXPECT_EQ(renderer.getCharacters().size(), 128u);
    const auto pixels = draw(renderer, "Tavix 42", 4.0f, 1.0f);
    EXPECT_GT(litPixels(pixels), 50);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    GLint value = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(TextRendererGl, UnknownCharacterAdvancesNothing) {
    TextRenderer renderer(fontPath(), 32, shader.get());
    const auto plain = draw(renderer, "AB", 10.0f, 1.0f);
    const auto withUnknown = draw(renderer, std::string("A\x80\xC3") + "B", 10.0f, 1.0f);
    EXPECT_EQ(plain, withUnknown);
    // Each character without a glyph is kept as an all-zero entry.
    ASSERT_EQ(renderer.getCharacters().size(), 130u);
    for (const char c : {'\x80', '\xC3'}) {
        const Character& empty = renderer.getCharacters().at(c);
        EXPECT_EQ(empty.textureId, 0u);
        EXPECT_EQ(empty.size, glm::ivec2(0));
        EXPECT_EQ(empty.bearing, glm::ivec2(0));
        EXPECT_EQ(empty.advance, 0u);
    }
}

TEST_F(TextRendererGl, SpaceAdvancesAndScaleZeroDrawsNothing) {
    TextRenderer renderer(fontPath(), 32, shader.get());
    EXPECT_NE(draw(renderer, "AB", 10.0f, 1.0f), draw(renderer, "A B", 10.0f, 1.0f));
    EXPECT_EQ(litPixels(draw(renderer, "Nothing here", 10.0f, 0.0f)), 0);
    EXPECT_EQ(litPixels(draw(renderer, "", 10.0f, 1.0f)), 0);
    // Pen moves by whole pixels times the scale: doubling the scale widens the text.
    auto count = [](const std::vector<unsigned char>& p) { return litPixels(p); };
    EXPECT_GT(count(draw(renderer, "ii", 4.0f, 2.0f)), count(draw(renderer, "ii", 4.0f, 1.0f)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextRendererGl, MissingFontPrintsItsLineAndDrawsNothing) {
    testing::internal::CaptureStdout();
    TextRenderer renderer("assets/fonts/no_such_font.ttf", 45, shader.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR::FREETYPE: Failed to load fonst\n");
    EXPECT_TRUE(renderer.getCharacters().empty());
    EXPECT_EQ(litPixels(draw(renderer, "Game Over", 10.0f, 1.0f)), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The game's font spoiled in the ways a copy or a tool can spoil it. Each
// kind of failure is told in one line that names the file and the reason,
// however many glyphs it hits; the text then draws nothing.
struct BrokenFont {
    const char* name;
    std::function<std::string(std::string)> spoil;
    // Expected output, with {font} for the font's path.
    std::string output;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Writes a font's bytes to a file of this test's own; returns its path.
std::string writeFont(const std::string& name, const std::string& bytes) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tavix-font-" + std::to_string(::getpid()) + "-" + name + ".ttf"))
            .string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// An expected output with {font} standing for the font's path.
std::string withFontPath(std::string text, const std::string& path) {
    for (std::size_t at; (at = text.find("{font}")) != std::string::npos;) text.replace(at, 6, path);
    return text;
}

// The big-endian number of so many bytes at a place in a font.
std::size_t numberAt(const std::string& font, std::size_t at, int bytes) {
    std::size_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(font[at + std::size_t(i)]);
    return value;
}

// Appends a number as so many big-endian bytes.
void appendNumber(std::string& to, std::size_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) to += char((value >> (8 * i)) & 0xFF);
}

// Where a table of a TrueType font lies: {offset, length}, or {0, 0}.
std::pair<std::size_t, std::size_t> findTable(const std::string& font, const char* tag) {
    const auto number = [&](std::size_t at, int bytes) { return numberAt(font, at, bytes); };
    const std::size_t tables = number(4, 2);
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t entry = 12 + 16 * i;
        if (font.compare(entry, 4, tag) == 0) return {number(entry + 8, 4), number(entry + 12, 4)};
    }
    return {0, 0};
}

// Fills the glyph location table (long offsets in this font) with values.
std::function<std::string(std::string)> rewriteLoca(std::function<std::uint32_t(std::size_t)> value) {
    return [value](std::string font) {
        const auto [offset, length] = findTable(font, "loca");
        for (std::size_t i = 0; i + 4 <= length; i += 4) {
            const std::uint32_t v = value(i / 4);
            for (int b = 0; b < 4; ++b) font[offset + i + std::size_t(b)] = char(v >> (24 - 8 * b));
        }
        return font;
    };
}

std::function<std::string(std::string)> cutAt(std::size_t size) {
    return [size](std::string font) { return font.substr(0, size); };
}

const std::string kCutGlyf =
    "[Font] 94 of the 94 printable characters of '{font}' draw nothing, the first code 33 '!': its 'glyf' table "
    "is missing or reaches past the end of the file: SFNT font table missing (FreeType error 0x8E)\n";

const BrokenFont kBrokenFonts[] = {
    {"empty", [](std::string) { return std::string(); },
     "[Font] Could not load '{font}' (0 bytes): invalid stream operation (FreeType error 0x55)\n"
     "ERROR::FREETYPE: Failed to load fonst\n"},
    {"not_a_font", [](std::string) { return std::string(3000, 'x'); },
     "[Font] Could not load '{font}' (3000 bytes): unknown file format (FreeType error 0x02)\n"
     "ERROR::FREETYPE: Failed to load fonst\n"},
    {"cut_in_the_character_map", cutAt(20000),
     "[Font] Could not load '{font}' (20000 bytes): locations (loca) table missing (FreeType error 0x90)\n"
     "ERROR::FREETYPE: Failed to load fonst\n"},
    // Cut in the glyph outlines: FreeType takes the font without them.
    {"cut_in_the_outlines_at_60k", cutAt(60000), kCutGlyf},
    {"cut_in_the_outlines_at_152k", cutAt(152000), kCutGlyf},
    // Locations beyond the outlines: every glyph is empty.
    {"locations_out_of_range",
     rewriteLoca([](std::size_t i) { return std::uint32_t(0x7F000000u + 977u * i); }),
     "[Font] 94 of the 94 printable characters of '{font}' draw nothing, the first code 33 '!': the font gives "
     "them no outline\n"},
    // Locations in the middle of outlines: no glyph loads.
    {"locations_misaligned", rewriteLoca([](std::size_t i) { return std::uint32_t(3 * i); }),
     "[Font] Could not load 128 of the 128 glyphs of '{font}', the first code 0: invalid outline (FreeType error "
     "0x14)\nERROR::FREETYTPE: Failed to load Glyph\n"},
};

class BrokenFontGl : public TextRendererGl, public testing::WithParamInterface<BrokenFont> {};

TEST_P(BrokenFontGl, NamedOnceWithItsReasonAndDrawsNothing) {
    const BrokenFont& c = GetParam();
    const std::string font = readAll(std::string(TAVIX_SOURCE_DIR) + "/assets/fonts/robo.ttf");
    ASSERT_GT(font.size(), 200000u);
    const std::string path = writeFont(c.name, c.spoil(font));

    testing::internal::CaptureStdout();
    TextRenderer renderer(path, 45, shader.get());
    const std::string output = testing::internal::GetCapturedStdout();
    std::filesystem::remove(path);

    EXPECT_EQ(output, withFontPath(c.output, path));
    EXPECT_EQ(litPixels(draw(renderer, "Game Over", 10.0f, 1.0f)), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenFontGl, testing::ValuesIn(kBrokenFonts),
                         [](const testing::TestParamInfo<BrokenFont>& test) { return std::string(test.param.name); });

// The game's font claiming fewer units per em than its outlines are drawn in
// (2048), which scales every glyph up as many times. A glyph whose bitmap
// would be more than 512 pixels wide or tall is left out before it is
// rendered, and the font is named once with the count and the first of them.
struct ScaledFont {
    unsigned unitsPerEm;
    std::size_t leftOut;
    // Expected output, with {font} for the font's path.
    std::string output;
};

std::function<std::string(std::string)> withUnitsPerEm(unsigned unitsPerEm) {
    return [unitsPerEm](std::string font) {
        const std::size_t at = findTable(font, "head").first + 18;
        font.at(at) = char(unitsPerEm >> 8);
        font.at(at + 1) = char(unitsPerEm & 0xFF);
        return font;
    };
}

const ScaledFont kScaledFonts[] = {
    {16, 123,
     "[Font] 123 of the 128 glyphs of '{font}' are left out, the first code 1: its bitmap would be 1991 x 4095 "
     "pixels, more than 512 in width or height\n"},
    // The two parentheses, 530 pixels tall, are the only glyphs past the bound.
    {180, 2,
     "[Font] 2 of the 128 glyphs of '{font}' are left out, the first code 40 '(': its bitmap would be 132 x 530 "
     "pixels, more than 512 in width or height\n"},
    {200, 0, ""},
};

class ScaledFontGl : public TextRendererGl, public testing::WithParamInterface<ScaledFont> {};

TEST_P(ScaledFontGl, GlyphsLargerThanTheBoundAreLeftOutAndNamedOnce) {
    const ScaledFont& c = GetParam();
    const std::string font = readAll(std::string(TAVIX_SOURCE_DIR) + "/assets/fonts/robo.ttf");
    const std::string path = writeFont("upem" + std::to_string(c.unitsPerEm), withUnitsPerEm(c.unitsPerEm)(font));

    testing::internal::CaptureStdout();
    TextRenderer renderer(path, 45, shader.get());
    const std::string output = testing::internal::GetCapturedStdout();
    std::filesystem::remove(path);

    EXPECT_EQ(output, withFontPath(c.output, path));
    EXPECT_EQ(renderer.getCharacters().size(), 128u - c.leftOut);
    for (const auto& [code, glyph] : renderer.getCharacters()) {
        EXPECT_LE(glyph.size.x, 512) << int(code);
        EXPECT_LE(glyph.size.y, 512) << int(code);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(UnitsPerEm, ScaledFontGl, testing::ValuesIn(kScaledFonts),
                         [](const testing::TestParamInfo<ScaledFont>& test) {
                             return std::to_string(test.param.unitsPerEm);
                         });

// The font with more tables: each is added at its end, and the directory
// grows by a record for each, in the order of the tags.
std::string withTables(const std::string& font, const std::vector<std::pair<std::string, std::string>>& added) {
    const std::size_t count = numberAt(font, 4, 2);
    const std::size_t total = count + added.size();
    const std::size_t shift = 16 * added.size();
    std::vector<std::string> records;
    for (std::size_t i = 0; i < count; ++i) {
        std::string record = font.substr(12 + 16 * i, 8);
        appendNumber(record, numberAt(font, 12 + 16 * i + 8, 4) + shift, 4);
        appendNumber(record, numberAt(font, 12 + 16 * i + 12, 4), 4);
        records.push_back(record);
    }
    std::string body = font.substr(12 + 16 * count);
    for (const auto& [tag, table] : added) {
        body.resize((body.size() + 3) / 4 * 4, '\0');
        std::string record = tag;
        appendNumber(record, 0, 4);
        appendNumber(record, 12 + 16 * total + body.size(), 4);
        appendNumber(record, table.size(), 4);
        records.push_back(record);
        body += table;
    }
    std::sort(records.begin(), records.end());
    unsigned selector = 0;
    while ((2u << selector) <= total) ++selector;
    std::string out = font.substr(0, 4);
    appendNumber(out, total, 2);
    appendNumber(out, 16u << selector, 2);
    appendNumber(out, selector, 2);
    appendNumber(out, 16 * total - (16u << selector), 2);
    for (const std::string& record : records) out += record;
    return out + body;
}

// The font with a strike of bitmaps for its glyphs at ppem pixels (the EBLC
// and EBDT tables): every glyph 8 x 8 pixels of one bit each.
std::string withBitmapStrike(const std::string& font, unsigned ppem) {
    const std::size_t glyphs = numberAt(font, findTable(font, "maxp").first + 4, 2);
    std::string locations;
    appendNumber(locations, 0x00020000, 4);
    appendNumber(locations, 1, 4); // one strike
    appendNumber(locations, 56, 4); // its ranges, after the strike's record
    appendNumber(locations, 28, 4); // their size with their index
    appendNumber(locations, 1, 4);  // one range
    appendNumber(locations, 0, 4);
    // Ascender 36, descender -9, widest glyph 8, an upright caret (1/0), 8
    // above the base line at most.
    const std::string lineMetrics{36, -9, 8, 1, 0, 0, 0, 0, 8, 0, 0, 0};
    locations += lineMetrics + lineMetrics;
    appendNumber(locations, 0, 2);
    appendNumber(locations, glyphs - 1, 2);
    locations += {char(ppem), char(ppem), 1, 1}; // one bit a pixel, horizontal
    // One range of every glyph, whose index follows it: all glyphs of one
    // size, their bits packed, one after the other from the data's start.
    appendNumber(locations, 0, 2);
    appendNumber(locations, glyphs - 1, 2);
    appendNumber(locations, 8, 4);
    appendNumber(locations, 2, 2);
    appendNumber(locations, 5, 2);
    appendNumber(locations, 4, 4);
    appendNumber(locations, 8, 4); // bytes a glyph
    // Height and width 8, bearings 0 and 8 and advance 9 across, 0, 0, 8 down.
    locations += {8, 8, 0, 8, 9, 0, 0, 8};
    std::string data;
    appendNumber(data, 0x00020000, 4);
    data += std::string(8 * glyphs, '\x55');
    return withTables(font, {{"EBDT", data}, {"EBLC", locations}});
}

// A font may carry bitmaps drawn for some sizes beside its outlines, in one
// of FreeType's packed pixel modes that a glyph texture cannot take. At such
// a size the text is drawn from the outlines, as if the bitmaps were not there.
TEST_F(TextRendererGl, BitmapsTheFontCarriesForItsSizeAreNotUsed) {
    const std::string ours = std::string(TAVIX_SOURCE_DIR) + "/assets/fonts/robo.ttf";
    const std::string path = writeFont("strike", withBitmapStrike(readAll(ours), 45));
    testing::internal::CaptureStdout();
    TextRenderer withStrike(path, 45, shader.get());
    const std::string output = testing::internal::GetCapturedStdout();
    std::filesystem::remove(path);
    TextRenderer plain(ours, 45, shader.get());

    EXPECT_EQ(output, "");
    ASSERT_EQ(withStrike.getCharacters().size(), 128u);
    for (const auto& [code, glyph] : plain.getCharacters()) {
        const Character& drawn = withStrike.getCharacters().at(code);
        EXPECT_EQ(drawn.size, glyph.size) << int(code);
        EXPECT_EQ(drawn.bearing, glyph.bearing) << int(code);
        EXPECT_EQ(drawn.advance, glyph.advance) << int(code);
    }
    EXPECT_EQ(draw(withStrike, "Tavix 42", 4.0f, 0.5f), draw(plain, "Tavix 42", 4.0f, 0.5f));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A font made only of bitmaps (BDF) gives its glyphs as they are drawn:
// 128 glyphs of 5 x 7 pixels with every pixel on, bitsPerPixel bits a pixel.
std::string bitmapOnlyFont(int bitsPerPixel) {
    const int rowBits = 5 * bitsPerPixel;
    std::string row;
    for (int bits = rowBits; bits > 0; bits -= 8) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02X", (0xFF00 >> std::min(bits, 8)) & 0xFF);
        row += byte;
    }
    std::string font = "STARTFONT 2.1\nFONT -tavix-test-medium-r-normal--45-450-72-72-c-50-iso10646-1\nSIZE 45 72 72 " +
                       std::to_string(bitsPerPixel) +
                       "\nFONTBOUNDINGBOX 5 7 0 0\nSTARTPROPERTIES 4\nFONT_ASCENT 7\nFONT_DESCENT 0\n"
                       "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 128\n";
    for (int code = 0; code < 128; ++code) {
        font += "STARTCHAR c" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
                "\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 5 7 0 0\nBITMAP\n";
        for (int y = 0; y < 7; ++y) font += row + "\n";
        font += "ENDCHAR\n";
    }
    return font + "ENDFONT\n";
}

// A glyph texture takes one byte a pixel, row after row: a bitmap of fewer
// bits a pixel is left out as a glyph that could not be loaded, and one of a
// byte a pixel is kept.
struct BitmapFont {
    int bitsPerPixel;
    std::size_t kept;
    // Expected output, with {font} for the font's path.
    std::string output;
};

const BitmapFont kBitmapFonts[] = {
    {1, 0,
     "[Font] Could not load 128 of the 128 glyphs of '{font}', the first code 0: unsupported glyph image format "
     "(FreeType error 0x12)\nERROR::FREETYTPE: Failed to load Glyph\n"},
    {2, 0,
     "[Font] Could not load 128 of the 128 glyphs of '{font}', the first code 0: unsupported glyph image format "
     "(FreeType error 0x12)\nERROR::FREETYTPE: Failed to load Glyph\n"},
    {8, 128, ""},
};

class BitmapFontGl : public TextRendererGl, public testing::WithParamInterface<BitmapFont> {};

TEST_P(BitmapFontGl, OnlyBitmapsOfAByteAPixelBecomeGlyphs) {
    const BitmapFont& c = GetParam();
    const std::string path = writeFont("bdf" + std::to_string(c.bitsPerPixel), bitmapOnlyFont(c.bitsPerPixel));

    testing::internal::CaptureStdout();
    TextRenderer renderer(path, 45, shader.get());
    const std::string output = testing::internal::GetCapturedStdout();
    std::filesystem::remove(path);

    EXPECT_EQ(output, withFontPath(c.output, path));
    EXPECT_EQ(renderer.getCharacters().size(), c.kept);
    for (const auto& [code, glyph] : renderer.getCharacters()) {
        EXPECT_EQ(glyph.size, glm::ivec2(5, 7)) << int(code);
    }
    EXPECT_EQ(litPixels(draw(renderer, "Game Over", 10.0f, 1.0f)) > 0, c.kept > 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(BitsPerPixel, BitmapFontGl, testing::ValuesIn(kBitmapFonts),
                         [](const testing::TestParamInfo<BitmapFont>& test) {
                             return std::to_string(test.param.bitsPerPixel);
                         });

TEST_F(TextRendererGl, TheGameFontLoadsWithoutAWord) {
    testing::internal::CaptureStdout();
    TextRenderer renderer(std::string(TAVIX_SOURCE_DIR) + "/assets/fonts/robo.ttf", 45, shader.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(renderer.getCharacters().size(), 128u);
}

TEST_F(TextRendererGl, DestructionReleasesTheGlyphTextures) {
    GLuint someTexture = 0;
    {
        TextRenderer renderer(fontPath(), 16, shader.get());
        someTexture = renderer.getCharacters().at('A').textureId;
        EXPECT_EQ(glIsTexture(someTexture), GL_TRUE);
    }
    EXPECT_EQ(glIsTexture(someTexture), GL_FALSE);
}

} // namespace
