#include "engine/TextRenderer.h"

#include "engine/Shader.h"
#include "framework/DataFile.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace {

// FreeType's own texts for its error codes, in the way its documentation
// shows: the library itself may be built without them.
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
const struct {
    FT_Error code;
    const char* text;
} freetypeErrors[] =
#include FT_ERRORS_H

// "unknown file format (FreeType error 0x02)".
std::string freetypeError(FT_Error error) {
    const char* text = "unknown error";
    for (const auto& known : freetypeErrors) {
        if (known.text == nullptr) {
            break;
        }
        if (known.code == error) {
            text = known.text;
            break;
        }
    }
    char code[32];
    std::snprintf(code, sizeof code, " (FreeType error 0x%02X)", unsigned(error));
    return text + std::string(code);
}

// The widest and tallest glyph bitmap the text keeps. At the game's 45
// pixels the widest glyph of its font is 38 pixels ('W') and the tallest 47
// ('('): this leaves ten times that in each direction, and 128 glyphs of the
// largest size kept take 32 MiB. A font that claims too few units per em (16
// where its outlines are drawn in 2048) scales them up as many times, and
// would ask for bitmaps of thousands of pixels a side.
constexpr unsigned kMostGlyphSide = 512;

// The width and height in pixels of the bitmap that rendering the loaded
// glyph would make, without making it: an outline covers the whole pixels of
// its control box. A glyph that came as a bitmap already has its size; the
// caller takes no glyph of another format.
glm::uvec2 bitmapSize(const FT_GlyphSlot glyph) {
    if (glyph->format == FT_GLYPH_FORMAT_BITMAP) {
        return {glyph->bitmap.width, glyph->bitmap.rows};
    }
    FT_BBox box;
    FT_Outline_Get_CBox(&glyph->outline, &box);
    const auto pixels = [](FT_Pos low, FT_Pos high) {
        // From the pixel that holds the low edge to the one that holds the high edge (in 1/64 pixel).
        const long long from = static_cast<long long>(low) >> 6;
        const long long to = (static_cast<long long>(high) + 63) >> 6;
        return unsigned(std::min<long long>(to - from, UINT32_MAX));
    };
    return {pixels(box.xMin, box.xMax), pixels(box.yMin, box.yMax)};
}

// "code 33 '!'", or "code 10" for a character that does not print.
std::string characterName(int code) {
    std::string name = "code " + std::to_string(code);
    if (code > 32 && code < 127) {
        name += std::string(" '") + char(code) + "'";
    }
    return name;
}

// Why the font draws its characters empty. A TrueType font whose glyph table
// reaches past the end of the file (cut short) is loaded without it, and
// every glyph of it comes out without an outline.
std::string whyEmpty(FT_Face face) {
    if (FT_IS_SFNT(face)) {
        FT_ULong length = 0;
        const FT_Error glyf = FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &length);
        length = 0;
        const FT_Error cff = FT_Load_Sfnt_Table(face, TTAG_CFF, 0, nullptr, &length);
        if (glyf != 0 && cff != 0) {
            return "its 'glyf' table is missing or reaches past the end of the file: " + freetypeError(glyf);
        }
    }
    return "the font gives them no outline";
}

} // namespace

TextRenderer::TextRenderer(std::string fontPath, int pixelSize, Shader* shader_) : shader(shader_) {
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0) {
        std::printf("ERROR::FREETYPE: Could not init FreeType Library\n");
        ft = nullptr;
    }
    // FreeType gets the font's bytes rather than its path: it would open
    // anything, and wait on a FIFO. The bytes outlive the face, which is
    // done with below.
    std::string fontBytes;
    std::string refusal;
    const bool fontRead = ft != nullptr && readDataFile(fontPath, kFontFileLimit, fontBytes, &refusal);
    if (!refusal.empty()) {
        std::printf("[Font] Could not read '%s': %s\n", fontPath.c_str(), refusal.c_str());
    }
    FT_Face face = nullptr;
    FT_Error refused = 0;
    if (fontRead) {
        refused = FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(fontBytes.data()),
                                     FT_Long(fontBytes.size()), 0, &face);
        if (refused != 0) {
            std::printf("[Font] Could not load '%s' (%zu bytes): %s\n", fontPath.c_str(), fontBytes.size(),
                        freetypeError(refused).c_str());
        }
    }
    if (ft != nullptr && (!fontRead || refused != 0)) {
        std::printf("ERROR::FREETYPE: Failed to load fonst\n");
        face = nullptr;
    }
    if (face != nullptr) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize > 0 ? pixelSize : 0));
    }
    // Without a face the glyph table stays empty and every text draws nothing.
    loadGlyphs(face, fontPath);
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    if (ft != nullptr) {
        FT_Done_FreeType(ft);
    }
}

TextRenderer::~TextRenderer() {
    // At shut-down the window (and its context) is gone first; its objects went with it.
    if (owner == nullptr || glfwGetCurrentContext() != owner) {
        return;
    }
    for (const auto& entry : characters) {
        if (entry.second.textureId != 0) {
            glDeleteTextures(1, &entry.second.textureId);
        }
    }
    if (vbo != 0) {
        glDeleteBuffers(1, &vbo);
    }
    if (vao != 0) {
        glDeleteVertexArrays(1, &vao);
    }
}

void TextRenderer::loadGlyphs(FT_Face face, const std::string& fontPath) {
    owner = glfwGetCurrentContext();
    if (shader != nullptr) {
        shader->use();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A broken font fails the same way for most of its glyphs: each kind of
    // failure is told once, with its count and the first character it hit.
    int failed = 0;
    int firstFailed = -1;
    FT_Error firstError = 0;
    int empty = 0;
    int firstEmpty = -1;
    int tooLarge = 0;
    int firstTooLarge = -1;
    glm::uvec2 firstTooLargeSize(0);
    for (int code = 0; face != nullptr && code < 128; ++code) {
        // Loaded as an outline first, and rendered only once its bitmap is
        // known to be of a sensible size: a huge one is never allocated. The
        // bitmaps a font may carry for some sizes are passed over: they come
        // in packed pixel modes. A font made only of bitmaps still gives them.
        FT_Error error = FT_Load_Char(face, FT_ULong(code), FT_LOAD_NO_BITMAP);
        const FT_GlyphSlot glyph = face->glyph;
        if (error == 0 && glyph->format != FT_GLYPH_FORMAT_OUTLINE && glyph->format != FT_GLYPH_FORMAT_BITMAP) {
            // Its size is not known before it is rendered.
            error = FT_Err_Invalid_Glyph_Format;
        }
        if (error == 0) {
            const glm::uvec2 size = bitmapSize(glyph);
            if (size.x > kMostGlyphSide || size.y > kMostGlyphSide) {
                if (tooLarge++ == 0) {
                    firstTooLarge = code;
                    firstTooLargeSize = size;
                }
                continue;
            }
            if (glyph->format != FT_GLYPH_FORMAT_BITMAP) {
                error = FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL);
            }
        }
        // The texture takes one byte a pixel, its rows one after the other
        // from the top: a bitmap of fewer bits a pixel, or with rows padded
        // or stored from the bottom, would be read wrongly or past its end.
        if (error == 0 && (glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY ||
                           glyph->bitmap.pitch != static_cast<int>(glyph->bitmap.width))) {
            error = FT_Err_Invalid_Glyph_Format;
        }
        if (error != 0) {
            if (failed++ == 0) {
                firstFailed = code;
                firstError = error;
            }
            continue;
        }
        // Every printable character but the space has ink in a sound font.
        if (code > 32 && code < 127 && (glyph->bitmap.width == 0 || glyph->bitmap.rows == 0) && empty++ == 0) {
            firstEmpty = code;
        }
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, GLsizei(glyph->bitmap.width), GLsizei(glyph->bitmap.rows), 0, GL_RED,
                     GL_UNSIGNED_BYTE, glyph->bitmap.buffer);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        characters.insert({char(code),
                           Character(texture, glm::ivec2(int(glyph->bitmap.width), int(glyph->bitmap.rows)),
                                     glm::ivec2(glyph->bitmap_left, glyph->bitmap_top),
                                     GLuint(glyph->advance.x))});
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (failed > 0) {
        std::printf("[Font] Could not load %d of the 128 glyphs of '%s', the first %s: %s\n", failed,
                    fontPath.c_str(), characterName(firstFailed).c_str(), freetypeError(firstError).c_str());
        std::printf("ERROR::FREETYTPE: Failed to load Glyph\n");
    }
    if (tooLarge > 0) {
        std::printf("[Font] %d of the 128 glyphs of '%s' are left out, the first %s: its bitmap would be %u x %u "
                    "pixels, more than %u in width or height\n",
                    tooLarge, fontPath.c_str(), characterName(firstTooLarge).c_str(), firstTooLargeSize.x,
                    firstTooLargeSize.y, kMostGlyphSide);
    }
    if (empty > 0) {
        std::printf("[Font] %d of the 94 printable characters of '%s' draw nothing, the first %s: %s\n", empty,
                    fontPath.c_str(), characterName(firstEmpty).c_str(), whyEmpty(face).c_str());
    }

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(float) * 6 * 4, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void TextRenderer::renderText(std::string text, float x, float y, float scale, glm::vec3 color) {
    if (shader != nullptr) {
        shader->use();
        shader->setUniform("textColor", color);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);

    for (const char c : text) {
        // A character without a glyph gets an all-zero entry, which stays in
        // the table: it draws nothing and does not move the pen.
        const Character& ch = characters[c];
        const float xpos = x + float(ch.bearing.x) * scale;
        const float ypos = y - float(ch.size.y - ch.bearing.y) * scale;
        const float w = float(ch.size.x) * scale;
        const float h = float(ch.size.y) * scale;
        // Two counter-clockwise triangles; v is 0 at the glyph's top edge,
        // since the bitmap's first row is its top row.
        const std::array<float, 24> vertices{
            xpos,     ypos + h, 0.0f, 0.0f, xpos,     ypos,     0.0f, 1.0f, xpos + w, ypos,     1.0f, 1.0f,
            xpos,     ypos + h, 0.0f, 0.0f, xpos + w, ypos,     1.0f, 1.0f, xpos + w, ypos + h, 1.0f, 0.0f,
        };
        if (w != 0.0f && h != 0.0f) {
            glBindTexture(GL_TEXTURE_2D, ch.textureId);
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices.data());
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        x += float(ch.advance >> 6) * scale;
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}
