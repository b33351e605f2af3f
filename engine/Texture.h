#pragma once

#include <GL/glew.h>

#include <memory>
#include <string>

// An OpenGL 2-D texture made from a DDS file under "assets/textures/", with a
// full mipmap chain. Held through std::shared_ptr; never copied.
class Texture {
public:
    // An empty name makes the empty texture (id 0) without touching GL. A file
    // that is missing or rejected keeps a texture name without an image.
    explicit Texture(const std::string& fileName);
    ~Texture();

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    [[nodiscard]] GLuint getHandle() const { return id; }
    // False when the file could not be read and the texture has no image.
    [[nodiscard]] bool hasImage() const { return loaded; }

    // Live GL texture names owned by Texture objects.
    [[nodiscard]] static int liveTextureCount();

private:
    GLuint id = 0;
    bool loaded = false;
    // The context the texture was made in; it is deleted only while that one is current.
    const void* owner = nullptr;
};

// The empty texture that fills every texture slot without a real texture.
// Inline, so that it is ready before any static object of a file that
// includes this header is made.
inline const std::shared_ptr<Texture> defaultTexture = std::make_shared<Texture>("");
