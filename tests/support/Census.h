#pragma once

// What the running game holds, counted for the soaks: memory, GL objects,
// particles and physics objects, which must not grow however long it plays.

#include <cstddef>
#include <string>

namespace harness {
class Game;
}

namespace tavixtest {

struct Census {
    long residentKiB = 0;
    int buffers = 0;
    int vertexArrays = 0;
    int textures = 0;
    int particles = 0;
    std::size_t actors = 0;
    std::size_t triangleMeshes = 0;
};

// The game's holdings now.
[[nodiscard]] Census takeCensus(harness::Game& game);
// "resident 151234 KiB, mesh buffers 40, ...".
[[nodiscard]] std::string describe(const Census& census);

// Whether TAVIX_SOAK_FULL=1 asks for the long form of a soak.
[[nodiscard]] bool fullSoak();

} // namespace tavixtest
