// Death bursts and landing puffs: where the particles start, how they move,
// when a system goes idle, and that a system owns its particles.

#include "CourseFixture.h"

#include "game/Particle.h"
#include "game/Random.h"

#include <cstdlib>

namespace {

using tavixtest::CourseTest;
using tavixtest::oneStep;

// The fixture hangs each particle system under a plain holder piece and owns nothing itself. The
// scene's clear is what removes the systems.
class ParticleSystemTest : public CourseTest {
protected:
    template <class System>
    System* makeSystem()
    {
        // The particles' colours in these tests do not come from this material: the death burst is
        // expected to show (0.1, 0.5, 0.9).
        const Material burst(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.1f, 0.6f, 0.1f), 2.0f);
        // The system's model sits at (-180, 3, 0). Even so, an idle system's particles are
        // expected at the origin, and enable moves the system to where it is called.
        auto* system = new System(Mesh::createBox(1, 1, 1), Transform(glm::vec3(-180.0f, 3.0f, 0.0f)).getMatrix(),
                                  particleShader.get(), burst);
        holder->addChild(system);
        return system;
    }

    // Systems hang under a plain piece, as they hang under the ball.
    void SetUp() override
    {
        CourseTest::SetUp();
        holder = new Object3D();
        scene.addChild(holder);
    }

    Object3D* holder = nullptr;
    const glm::vec3 where{3.0f, 2.0f, -1.0f};
};

TEST(RandomTest, DrawsStayInRangeAndDirectionsAreUnit)
{
    // A fixed seed for std::rand keeps the 1000 draws the same from run to run.
    std::srand(7);
    for (int i = 0; i < 1000; ++i) {
        const float r = randomFloat();
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
        EXPECT_NEAR(glm::length(randomUnitVector()), 1.0f, 1e-5f);
    }
}

TEST_F(ParticleSystemTest, StartsIdleWith150ParticlesAtTheOrigin)
{
    auto* system = makeSystem<DeathParticleSystem>();
    EXPECT_FALSE(system->active);
    // Each system builds 150 particles as its children and starts inactive.
    ASSERT_EQ(system->children.size(), 150u);
    const Particle* p = system->particle(149);
    EXPECT_EQ(p->position, glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(p->transform.getMatrix()[0][0], 0.1f);
    EXPECT_EQ(p->getColor(), glm::vec3(0.1f, 0.5f, 0.9f));

    Object stranger;
    system->addChild(&stranger);
    // addChild only takes particles, so the stack object is not kept and needs no removal.
    EXPECT_EQ(system->children.size(), 150u) << "only particles are taken";
}

TEST_F(ParticleSystemTest, DeathBurstSpreadsFromThePositionAndGoesIdle)
{
    auto* system = makeSystem<DeathParticleSystem>();
    system->enable(where);
    ASSERT_TRUE(system->active);
    EXPECT_EQ(system->transform.getPosition(), where);
    for (std::size_t i = 0; i < 150; ++i) {
        const Particle* p = system->particle(i);
        EXPECT_TRUE(p->active);
        // A burst starts each particle within 0.2 of the enable position. It gives each particle a
        // velocity of at most 0.02 per axis, a size of 0.05 to 0.15, and a life of 0.03 to 0.07 s,
        // starting full.
        EXPECT_LE(glm::length(p->position - where), 0.2f + 1e-5f);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LE(std::abs(p->velocity[axis]), 0.02f + 1e-6f);
        EXPECT_GE(p->sizeBegin, 0.05f);
        EXPECT_LE(p->sizeBegin, 0.15f + 1e-6f);
        EXPECT_NEAR(p->lifeTime, 0.05f, 0.02f + 1e-6f);
        EXPECT_EQ(p->life, p->lifeTime);
        EXPECT_EQ(p->colorBegin, glm::vec3(0.1f, 0.5f, 0.9f));
        EXPECT_EQ(p->colorEnd, glm::vec3(0.0f));
    }

    // A second enable while bursting neither moves nor respawns it.
    const glm::vec3 first = system->particle(0)->position;
    // A second enable during a burst is ignored: neither the system's position nor any particle
    // changes.
    system->enable(where + glm::vec3(10.0f));
    EXPECT_EQ(system->transform.getPosition(), where);
    EXPECT_EQ(system->particle(0)->position, first);

    // While time stands still (scale 0) the burst goes on moving and turning
    // by real time, one step's worth per 1/60 s, and does not age: it lasts
    // until time runs again.
    const Particle* p = system->particle(0);
    const float life = p->life;
    const glm::vec3 turnedFrom = p->rotation;
    for (const double frameTime : {oneStep, 3.0 * oneStep, 0.5 * oneStep, 100.0 * oneStep})
        frame(frameTime, 0.0f);
    // The frames last 1, 3, 0.5 and 100 steps. The last is capped at a quarter second, 0.25 × 60 =
    // 15 steps, so the particles move by 19.5 steps' worth while their life stays unchanged.
    const float worth = 1.0f + 3.0f + 0.5f + 15.0f; // a frame counts a quarter second at most
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(p->position[axis], first[axis] + worth * p->velocity[axis], 1e-5f);
        EXPECT_NEAR(p->rotation[axis], turnedFrom[axis] + worth * p->rotationSpeed[axis], 1e-5f);
    }
    EXPECT_EQ(p->life, life);
    EXPECT_TRUE(system->active);

    // Each world step moves every particle by its velocity.
    const glm::vec3 before = p->position;
    frame(oneStep);
    // One world step moves a particle by exactly its velocity; the values are compared exactly,
    // not within a tolerance.
    EXPECT_EQ(p->position, before + p->velocity);
    int steps = 1;
    // The 100-step bound ends the loop even if the system never goes idle.
    while (system->active && steps < 100) {
        frame(oneStep);
        ++steps;
    }
    EXPECT_FALSE(system->active);
    EXPECT_GE(steps, 2);
    // Lives of 0.03 to 0.07 s span about 1.8 to 4.2 steps of 1/60 s. That is why the count falls
    // between 2 and 5.
    EXPECT_LE(steps, 5) << "every life is at most 0.07 s";
}

TEST_F(ParticleSystemTest, LandingPuffRisesUnderTheBallAndIsPulledDown)
{
    auto* system = makeSystem<LandingParticleSystem>();
    system->enable(where);
    for (std::size_t i = 0; i < 10; ++i) {
        const Particle* p = system->particle(i);
        // The landing puff enables only the first 10 particles. Each starts 0.4 below the ball and
        // within 0.1 of it across the ground, with an upward speed of 2/35 to 3/35 per step and a
        // grey between 0.5 and 0.83 fading to 0.3.
        EXPECT_FLOAT_EQ(p->position.y, where.y - 0.4f);
        EXPECT_LE(glm::length(glm::vec2(p->position.x - where.x, p->position.z - where.z)), 0.1f + 1e-5f);
        EXPECT_GE(p->velocity.y, 2.0f / 35.0f - 1e-6f);
        EXPECT_LE(p->velocity.y, 3.0f / 35.0f + 1e-6f);
        EXPECT_LE(std::abs(p->velocity.x), 0.5f / 35.0f + 1e-6f);
        EXPECT_FLOAT_EQ(p->lifeTime, 0.5f);
        EXPECT_GE(p->colorBegin.x, 0.5f);
        EXPECT_LE(p->colorBegin.x, 0.5f + 1.0f / 3.0f + 1e-6f);
        EXPECT_EQ(p->colorBegin, glm::vec3(p->colorBegin.x));
        EXPECT_EQ(p->colorEnd, glm::vec3(0.3f));
        EXPECT_GE(p->sizeBegin, 0.02f);
        EXPECT_LE(p->sizeBegin, 0.04f + 1e-6f);
    }
    const Particle* untouched = system->particle(10);
    EXPECT_FALSE(untouched->active);
    EXPECT_EQ(untouched->position, glm::vec3(0.0f));

    const float rise = system->particle(0)->velocity.y;
    const glm::vec3 start = system->particle(0)->position;
    frame(oneStep);
    EXPECT_FLOAT_EQ(system->particle(0)->velocity.y, rise - 0.005f);
    EXPECT_FLOAT_EQ(system->particle(0)->position.y, start.y + rise - 0.005f);
    // The pull of 0.005 per step applies even to inactive particle 149, whose velocity starts at
    // zero.
    EXPECT_FLOAT_EQ(system->particle(149)->velocity.y, -0.005f) << "the pull reaches all 150";

    // The same pull at every frame rate: 27 more steps in frames of 3 steps.
    for (int i = 0; i < 9; ++i)
        frame(3.0 * oneStep);
    EXPECT_TRUE(system->active);
    // One step plus 9 frames of 3 steps makes 28 steps of pull in total.
    EXPECT_NEAR(system->particle(0)->velocity.y, rise - 28.0f * 0.005f, 1e-5f);
    // While time stands still the pull goes on by real time with the motion.
    const float falling = system->particle(0)->velocity.y;
    frame(2.0 * oneStep, 0.0f);
    // A two-step frame at a time scale of 0 still pulls twice.
    EXPECT_NEAR(system->particle(0)->velocity.y, falling - 2.0f * 0.005f, 1e-6f);
    frame(3.0 * oneStep);
    // After 33 steps in all, about 0.55 s, the 0.5 s life has run out and the system goes idle.
    EXPECT_FALSE(system->active) << "idle once the half-second life is up";
}

TEST_F(ParticleSystemTest, ActiveSystemDrawsAllParticlesInOneCall)
{
    auto* system = makeSystem<DeathParticleSystem>();
    // An idle system draws nothing, so this call must leave no GL error behind.
    system->draw(glm::mat4(1.0f)); // idle: nothing
    system->enable(where);
    frame(oneStep);
    system->draw(glm::mat4(1.0f));
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(static_cast<GLuint>(program), particleShader->getProgram());
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, system->getMesh()->instanceMatrixBuffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // Per-instance data for 150 particles: 150 × 64 bytes of mat4 gives 9600, and 150 × 12 bytes
    // of vec3 colour gives 1800.
    EXPECT_EQ(size, 9600);
    glBindBuffer(GL_ARRAY_BUFFER, system->getMesh()->instanceColorBuffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 1800);
    // Unbinding leaves the array-buffer binding as it was before the queries.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleSystemTest, DeletingASystemDeletesItsParticles)
{
    const int before = Particle::liveCount();
    makeSystem<DeathParticleSystem>();
    makeSystem<LandingParticleSystem>();
    // Each system adds 150 live particles, 300 in total, and clear is expected to bring the count
    // back. The printed class names are captured and thrown away.
    EXPECT_EQ(Particle::liveCount(), before + 300);
    ::testing::internal::CaptureStdout();
    scene.clear();
    (void)::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Particle::liveCount(), before);
}

} // namespace
