#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <map>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

class Shader;

// One rasterised glyph. A default-made record is all zeros.
struct Character {
    Character() = default;
    Character(GLuint textureId_, glm::ivec2 size_, glm::ivec2 bearing_, GLuint advance_)
        : textureId(textureId_), size(size_), bearing(bearing_), advance(advance_) {}

    GLuint textureId = 0;
    // Bitmap width and rows in pixels.
    glm::ivec2 size{0, 0};
    // From the pen position to the bitmap's top-left corner, y upwards.
    glm::ivec2 bearing{0, 0};
    // Horizontal advance in 1/64 pixel.
    GLuint advance = 0;
};

// Draws text with a TrueType font: glyphs 0 to 127 rasterised once at one
// pixel size, each drawn as one textured quad with the given text program.
// A font that cannot be loaded leaves the glyph table empty, and every text
// then draws nothing.
class TextRenderer {
public:
    // Needs a current GL context. The program is not owned.
    TextRenderer(std::string fontPath, int pixelSize, Shader* shader);
    // Releases the glyph textures and the quad while their context is current.
    ~TextRenderer();

    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Pen starts at (x, y) on the baseline in the units of the program's
    // projection (y upwards); scale multiplies every glyph metric.
    void renderText(std::string text, float x, float y, float scale, glm::vec3 color);

    [[nodiscard]] const std::map<char, Character>& getCharacters() const { return characters; }

private:
    // fontPath names the font in the lines that tell of glyphs it cannot give.
    void loadGlyphs(FT_Face face, const std::string& fontPath);

    GLuint vao = 0;
    GLuint vbo = 0;
    Shader* shader = nullptr;
    std::map<char, Character> characters;
    // The context the GL objects were made in.
    const void* owner = nullptr;
};
