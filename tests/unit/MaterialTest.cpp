/*
 * Checks Material's constructors and how it shares textures. The default is white, has zero
 * coefficients, shininess 50 and a unit uv scale, and points both maps at the shared
 * defaultTexture, whose handle is 0. The texture constructors set the matching use flags and keep
 * the diffuse colour white. Copies share texture ownership through shared_ptr.
 */
#include "engine/Material.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Material, DefaultsShareTheDefaultTexture) {
    const Material m;
    EXPECT_EQ(m.diffuseColor, glm::vec3(1, 1, 1));
    EXPECT_EQ(m.useDiffTxt, 0);
    EXPECT_EQ(m.useSpecTxt, 0);
    EXPECT_EQ(m.coeff, glm::vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(m.shininess, 50.0f);
    EXPECT_EQ(m.uvScaling, glm::vec2(1, 1));
    EXPECT_EQ(m.diffuseTxt, defaultTexture);
    EXPECT_EQ(m.specularTxt, defaultTexture);
    ASSERT_NE(defaultTexture, nullptr);
    EXPECT_EQ(defaultTexture->getHandle(), 0u);
}

TEST(Material, ColourConstructor) {
    const Material m(glm::vec3(0.2f, 0.3f, 0.4f), glm::vec3(0.1f, 0.7f, 0.2f), 12.0f);
    EXPECT_EQ(m.diffuseColor, glm::vec3(0.2f, 0.3f, 0.4f));
    EXPECT_EQ(m.coeff, glm::vec3(0.1f, 0.7f, 0.2f));
    EXPECT_FLOAT_EQ(m.shininess, 12.0f);
    EXPECT_EQ(m.useDiffTxt, 0);
    EXPECT_EQ(m.diffuseTxt, defaultTexture);
}

TEST(Material, TextureConstructorsSetTheirFlagsAndKeepWhite) {
    // An empty name needs no GL context.
    auto diffuse = std::make_shared<Texture>("");
    auto specular = std::make_shared<Texture>("");
    // Although a colour argument is given, the diffuse colour stays white, and the specular map
    // falls back to the default texture.
    const Material one(diffuse, glm::vec3(0.5f), 8.0f);
    EXPECT_EQ(one.diffuseTxt, diffuse);
    EXPECT_EQ(one.useDiffTxt, 1);
    EXPECT_EQ(one.diffuseColor, glm::vec3(1, 1, 1));
    EXPECT_EQ(one.specularTxt, defaultTexture);
    EXPECT_EQ(one.useSpecTxt, 0);
    EXPECT_FLOAT_EQ(one.shininess, 8.0f);

    const Material two(diffuse, specular, glm::vec3(0.5f), 8.0f);
    EXPECT_EQ(two.diffuseTxt, diffuse);
    EXPECT_EQ(two.specularTxt, specular);
    EXPECT_EQ(two.useDiffTxt, 1);
    EXPECT_EQ(two.useSpecTxt, 1);
}

TEST(Material, CopiesShareTexturesUntilTheLastGoes) {
    auto texture = std::make_shared<Texture>("");
    std::weak_ptr<Texture> watch = texture;
    {
        // After texture.reset(), first holds the only reference. Copying it into second and then
        // overwriting first keeps the texture alive through second. It expires only when second
        // leaves the scope.
        Material first(texture, glm::vec3(0), 1.0f);
        texture.reset();
        Material second = first;
        EXPECT_EQ(second.diffuseTxt, first.diffuseTxt);
        first = Material();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

} // namespace
