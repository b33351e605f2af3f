#include "engine/Texture.h"

#include "framework/DDS.h"
#include "framework/DataFile.h"

#include <GLFW/glfw3.h>

#include <cstdio>

namespace {

int liveTextures = 0;

// Why GL could not take the image, or null when it can. refusal: why the
// file itself was not read, when it is there.
const char* uploadProblem(const DDSImage& img, const std::string& refusal) {
    if (img.empty()) {
        return refusal.empty() ? "missing file or not a sound DXT1/DXT3/DXT5 DDS image" : refusal.c_str();
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Left at 0 without a current context: no image is known to fit then.
    if (maxSize <= 0) {
        return "the driver's texture size limit could not be read";
    }
    if (img.width > GLuint(maxSize) || img.height > GLuint(maxSize)) {
        return "larger than the driver's texture size limit";
    }
    return nullptr;
}

} // namespace

Texture::Texture(const std::string& fileName) {
    if (fileName.empty()) {
        return;
    }
    const std::string filePath = "assets/textures/" + fileName;
    std::string refusal;
    const DDSImage img = loadDDS(filePath.c_str(), &refusal);

    owner = glfwGetCurrentContext();
    glGenTextures(1, &id);
    if (id != 0) {
        ++liveTextures;
    }
    std::printf("[Texture] Texture was created on id %d\n", int(id));
    glBindTexture(GL_TEXTURE_2D, id);
    // A texture without an image samples as black and raises no GL error;
    // uploading the empty record would.
    const char* problem = uploadProblem(img, refusal);
    loaded = problem == nullptr;
    if (loaded) {
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, img.format, GLsizei(img.width), GLsizei(img.height), 0,
                               GLsizei(img.size), img.data);
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        std::printf("[Texture] Could not load texture '%s': %s\n", loggedName(filePath).c_str(), problem);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
}

Texture::~Texture() {
    std::printf("[Texture] Texture with id %d was deleted \n", int(id));
    if (id != 0) {
        // Once its context is gone the name went with it.
        if (owner != nullptr && glfwGetCurrentContext() == owner) {
            glDeleteTextures(1, &id);
        }
        --liveTextures;
    }
}

int Texture::liveTextureCount() {
    return liveTextures;
}
