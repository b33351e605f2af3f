/*
 * Maps the C runtime generator's draws to floats from 0 to 1 and builds random directions from
 * three consecutive draws.
 */
#include "game/Random.h"

#include <cstdlib>

float randomFloat()
{
    return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
}

glm::vec3 randomUnitVector()
{
    // Separate statements keep the draw order fixed.
    const float r1 = randomFloat();
    const float r2 = randomFloat();
    const float r3 = randomFloat();
    return glm::normalize(glm::vec3(2.0f * r1 - 1.0f, 2.0f * r2 - 1.0f, 2.0f * r3 - 1.0f));
}
