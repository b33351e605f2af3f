/*
 * Tests that Texture turns DDS files into GL textures, or into an empty texture with a logged
 * reason. The fixture copies the DDS fixtures into a per-process scratch directory, makes it the
 * working directory and clears pending GL errors. Each test then builds a Texture by file name and
 * checks its handle, hasImage(), glGetError() and the captured stdout log. Some tests first write
 * their own files with dxt1Header. The fixture restores the old working directory before it
 * deletes the scratch tree.
 */
#include "engine/Texture.h"

#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The 128-byte header of a DXT1 file of this size, its data not included.
std::vector<unsigned char> dxt1Header(uint32_t width, uint32_t height, uint32_t size) {
    // Starts all zero, so every field that put() does not set stays 0.
    std::vector<unsigned char> header(128, 0);
    std::memcpy(header.data(), "DDS ", 4);
    auto put = [&header](size_t offset, uint32_t value) {
        // Stores the value little-endian, lowest byte first: put(12, 256) writes 00 01 00 00 at
        // offsets 12 to 15.
        for (int i = 0; i < 4; ++i) header[offset + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(12, height);
    put(16, width);
    put(20, size);
    std::memcpy(header.data() + 84, "DXT1", 4);
    return header;
}

// Runs a test inside a scratch directory whose assets/textures/ holds the DDS
// fixtures, since textures are always read relative to the working directory.
class TextureGl : public tavixtest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        previous = fs::current_path();
        // Named by process id, so test processes running at the same time do not share or delete
        // each other's fixtures.
        scratch = fs::temp_directory_path() / ("tavix-texture-" + std::to_string(::getpid()));
        fs::create_directories(scratch / "assets" / "textures");
        for (const auto& entry : fs::directory_iterator(fs::path(TAVIX_TEST_DATA_DIR) / "dds")) {
            fs::copy_file(entry.path(), scratch / "assets" / "textures" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
        fs::current_path(scratch);
        // Drains errors left by context setup or earlier tests, so each later glGetError() check
        // sees only errors raised by the test itself.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(scratch);
    }

    // Binds the texture, reads the level's width and unbinds to 0. The result stays -1 if the
    // query writes nothing.
    static GLint levelWidth(GLuint id, GLint level) {
        GLint width = -1;
        glBindTexture(GL_TEXTURE_2D, id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glBindTexture(GL_TEXTURE_2D, 0);
        return width;
    }

    fs::path previous;
    fs::path scratch;
};

TEST_F(TextureGl, UploadsTheTopLevelAndBuildsMipmaps) {
    // Counted relative to this baseline, so textures that are already alive do not affect the
    // checks.
    const int before = Texture::liveTextureCount();
    testing::internal::CaptureStdout();
    GLuint id = 0;
    {
        Texture texture("dxt1_256_mips.dds");
        id = texture.getHandle();
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(texture.hasImage());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(levelWidth(id, 0), 256);
        // A 256-wide chain halves eight times to reach width 1 (256 >> 8 = 1), so level 8 is its
        // last level.
        EXPECT_EQ(levelWidth(id, 8), 1); // generated, not read from the file
        GLint format = 0;
        glBindTexture(GL_TEXTURE_2D, id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(format, 0x83F1);
        EXPECT_EQ(Texture::liveTextureCount(), before + 1);
    }
    // Capture spans the scope's end, so the destructor's deletion message is included.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[Texture] Texture was created on id " + std::to_string(id) + "\n"), std::string::npos);
    EXPECT_NE(out.find("[Texture] Texture with id " + std::to_string(id) + " was deleted \n"), std::string::npos);
    // After destruction the id no longer names a texture, and the live count is back to the
    // baseline.
    EXPECT_EQ(glIsTexture(id), GL_FALSE);
    EXPECT_EQ(Texture::liveTextureCount(), before);
}

TEST_F(TextureGl, SizesThatAreNotMultiplesOfFourUpload) {
    // None of these sizes needs to be a whole number of 4x4 blocks: 5x3 and 1x1 are smaller than
    // or not aligned to a block.
    for (const char* name : {"dxt5_5x3.dds", "dxt1_1x1.dds", "dxt3_8x8.dds"}) {
        Texture texture(name);
        EXPECT_TRUE(texture.hasImage()) << name;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << name;
    }
}

TEST_F(TextureGl, MissingOrRejectedFileNamesTheFileAndRaisesNoGlError) {
    // Each name is a different failure: the file is absent, or its header or contents are refused.
    for (const char* name : {"no_such_texture.dds", "truncated_header.dds", "linear_size_huge.dds",
                             "unknown_fourcc.dds"}) {
        testing::internal::CaptureStdout();
        {
            Texture texture(name);
            // The GL object is created even when the image is refused, so the handle is nonzero.
            EXPECT_NE(texture.getHandle(), 0u) << name;
            EXPECT_FALSE(texture.hasImage()) << name;
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << name;
            // Binding and sampling setup still work on the empty texture.
            glBindTexture(GL_TEXTURE_2D, texture.getHandle());
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("[Texture] Texture was created on id"), std::string::npos) << out;
        // The message gives the path as opened, relative to the working directory.
        EXPECT_NE(out.find(std::string("assets/textures/") + name), std::string::npos) << out;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << name;
    }
}

TEST_F(TextureGl, ImageBeyondTheDriversLimitIsRefusedWithoutGlError) {
    // A sound DXT1 file 65536 pixels wide: more than any driver takes.
    const uint32_t width = 65536;
    const uint32_t height = 4;
    // 65536 / 4 = 16384 blocks across by 4 / 4 = 1 block down, at 8 bytes each: 131072 bytes of
    // data.
    const uint32_t size = (width / 4) * (height / 4) * 8;
    std::vector<unsigned char> bytes = dxt1Header(width, height, size);
    // Fills the data after the header, so the file is complete and only its width can cause the
    // refusal.
    bytes.resize(128 + size, 0x55);
    {
        std::ofstream out("assets/textures/too_wide.dds", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    testing::internal::CaptureStdout();
    {
        Texture texture("too_wide.dds");
        EXPECT_FALSE(texture.hasImage());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("assets/textures/too_wide.dds': larger than"), std::string::npos) << out;
}

// Without a current context the driver's limit cannot be read: a sound image
// is not taken to fit it.
TEST_F(TextureGl, ImageIsRefusedWhenTheDriversLimitCannotBeRead) {
    // Detaches the context, so Texture cannot query GL.
    glfwMakeContextCurrent(nullptr);
    testing::internal::CaptureStdout();
    bool hasImage = true;
    {
        const Texture texture("dxt1_1x1.dds");
        hasImage = texture.hasImage();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // Restored before the checks, so the glGetError() below and the teardown run with a current
    // context.
    glfwMakeContextCurrent(window());
    EXPECT_FALSE(hasImage);
    EXPECT_NE(out.find("[Texture] Could not load texture 'assets/textures/dxt1_1x1.dds': the driver's texture size "
                       "limit could not be read\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureGl, ImageOfMorePixelsThanATextureMayHaveIsRefusedWithItsSize) {
    // One row more than 4096 x 4096, as a hole after its header: never read.
    const uint32_t width = 4096;
    const uint32_t height = 4097;
    // Rows round up to whole blocks: (4097 + 3) / 4 = 1025, so 1024 x 1025 x 8 = 8396800 bytes.
    const uint32_t size = (width / 4) * ((height + 3) / 4) * 8;
    const std::vector<unsigned char> header = dxt1Header(width, height, size);
    std::ofstream(fs::path("assets/textures/too_many_pixels.dds"), std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    // Extends the file with zero bytes without writing them, so its length matches what the header
    // declares.
    fs::resize_file("assets/textures/too_many_pixels.dds", 128 + std::uintmax_t(size));

    testing::internal::CaptureStdout();
    {
        Texture texture("too_many_pixels.dds");
        EXPECT_NE(texture.getHandle(), 0u);
        EXPECT_FALSE(texture.hasImage());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[Texture] Could not load texture 'assets/textures/too_many_pixels.dds': it is 4096 x 4097 "
                       "pixels, more than the 16777216 (4096 x 4096) a texture may have\n"),
              std::string::npos)
        << out;
}

TEST_F(TextureGl, EmptyNameMakesNoGlObject) {
    testing::internal::CaptureStdout();
    {
        // An empty name yields handle 0, yet the destructor still logs a deletion of id 0, and
        // nothing else is logged.
        Texture texture("");
        EXPECT_EQ(texture.getHandle(), 0u);
        EXPECT_FALSE(texture.hasImage());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Texture] Texture with id 0 was deleted \n");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
