#pragma once

#include "engine/Texture.h"

#include <glm/glm.hpp>

#include <memory>

// Surface parameters of a drawable object. A value type: copies share the textures.
class Material {
public:
    Material();
    Material(glm::vec3 diffuseColor, glm::vec3 coeff, float shininess);
    Material(std::shared_ptr<Texture> diffuseTxt, glm::vec3 coeff, float shininess);
    Material(std::shared_ptr<Texture> diffuseTxt, std::shared_ptr<Texture> specularTxt, glm::vec3 coeff,
             float shininess);

    glm::vec3 diffuseColor{1.0f, 1.0f, 1.0f};
    std::shared_ptr<Texture> diffuseTxt;
    // Sent as the normal map by scene objects and as the specular map by particles.
    std::shared_ptr<Texture> specularTxt;
    int useDiffTxt = 0;
    int useSpecTxt = 0;
    glm::vec3 coeff{0.0f, 0.0f, 0.0f};
    float shininess = 50.0f;
    glm::vec2 uvScaling{1.0f, 1.0f};
};
