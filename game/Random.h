#pragma once

#include <glm/glm.hpp>

// A value from 0 to 1 from the C runtime's generator. The generator is never
// seeded, so every run draws the same sequence and the same bursts.
[[nodiscard]] float randomFloat();

// A random direction: three draws in x, y, z order, each mapped to -1..1,
// then normalised.
[[nodiscard]] glm::vec3 randomUnitVector();
