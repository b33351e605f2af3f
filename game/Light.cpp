/*
 * Defines the game's two lights and uploads a list of lights into one uniform buffer bound at
 * kLightsBinding. It also tells every shader the light count.
 */
#include "game/Light.h"

#include "engine/Shader.h"

// Set by createLightsBuffer to the size of the last uploaded list.
int numLights = 0;

Light::Light(glm::vec4 position_, glm::vec3 color_, glm::vec4 attenuation_)
    : position(position_), color(color_), attenuation(attenuation_)
{
}

Light makeDirectionalLight()
{
    // A w of 0 marks a direction, and a zero attenuation means no falloff.
    return Light(glm::vec4(1.0f, -1.0f, -1.0f, 0.0f), glm::vec3(0.7f), glm::vec4(0.0f));
}

Light makePointLight()
{
    // A w of 1 marks a position, and this light is attenuated.
    return Light(glm::vec4(-175.0f, 4.5f, 3.5f, 1.0f), glm::vec3(1.0f), glm::vec4(1.0f, 0.22f, 0.22f, 0.0f));
}

GLuint createLightsBuffer(const std::vector<Light>& lights)
{
    numLights = static_cast<int>(lights.size());

    GLuint lightsUBO = 0;
    glGenBuffers(1, &lightsUBO);
    glBindBuffer(GL_UNIFORM_BUFFER, lightsUBO);
    // The Light structs are copied byte for byte, so their layout must match the shader's block.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(sizeof(Light) * lights.size()), lights.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, kLightsBinding, lightsUBO);

    // The count is sent as a float to every shader.
    Shader::setUniformToAll("numLights", static_cast<float>(numLights));
    return lightsUBO;
}
