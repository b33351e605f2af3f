/*
 * Snapshots what the running game holds so soak tests can compare two moments. takeCensus reads
 * resident memory from /proc and the live counts kept by Mesh, Texture and Particle. It also reads
 * the actor and triangle mesh counts of the current scene's physics world. describe formats a
 * snapshot on one line, and fullSoak reads the environment switch for long runs.
 */
#include "support/Census.h"

#include "engine/Mesh.h"
#include "engine/Texture.h"
#include "game/Particle.h"
#include "game/Scene.h"
#include "game/physics/PhysicsWorld.h"
#include "tools/harness/Game.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tavixtest {

namespace {

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    // The second field of statm is resident pages. With 4096-byte pages each page is 4 KiB. If the
    // file cannot be read, both fields stay 0.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

Census takeCensus(harness::Game& game)
{
    Census c;
    c.residentKiB = residentKiB();
    c.buffers = Mesh::liveBufferCount();
    c.vertexArrays = Mesh::liveVertexArrayCount();
    c.textures = Texture::liveTextureCount();
    c.particles = Particle::liveCount();
    const phys::World* world = game.scene().getWorld();
    c.actors = world->actorCount();
    c.triangleMeshes = world->triangleMeshCount();
    return c;
}

std::string describe(const Census& c)
{
    std::ostringstream out;
    out << "resident " << c.residentKiB << " KiB, mesh buffers " << c.buffers << ", vertex arrays "
        << c.vertexArrays << ", textures " << c.textures << ", particles " << c.particles << ", physics actors "
        << c.actors << ", triangle meshes " << c.triangleMeshes;
    return out.str();
}

bool fullSoak()
{
    const char* full = std::getenv("TAVIX_SOAK_FULL");
    // Only the exact text "1" turns the long soak on.
    return full != nullptr && std::string(full) == "1";
}

} // namespace tavixtest
