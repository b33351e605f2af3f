/*
 * Builds materials from a flat colour or from one or two textures. Every constructor starts from
 * the default one, so both texture slots hold defaultTexture until replaced. The use flags say
 * which slots carry a given texture.
 */
#include "engine/Material.h"

#include <utility>

Material::Material() : diffuseTxt(defaultTexture), specularTxt(defaultTexture) {}

Material::Material(glm::vec3 diffuseColor_, glm::vec3 coeff_, float shininess_) : Material() {
    diffuseColor = diffuseColor_;
    coeff = coeff_;
    shininess = shininess_;
}

Material::Material(std::shared_ptr<Texture> diffuseTxt_, glm::vec3 coeff_, float shininess_) : Material() {
    diffuseTxt = std::move(diffuseTxt_);
    useDiffTxt = 1;
    coeff = coeff_;
    shininess = shininess_;
}

Material::Material(std::shared_ptr<Texture> diffuseTxt_, std::shared_ptr<Texture> specularTxt_, glm::vec3 coeff_,
                   float shininess_)
    : Material(std::move(diffuseTxt_), coeff_, shininess_) {
    specularTxt = std::move(specularTxt_);
    useSpecTxt = 1;
}
