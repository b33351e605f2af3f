// CPU time of one frame of the physics world with a course of typical size:
// one fixed step for 40 kinematic boxes, 10 static mesh pieces and the ball,
// then the update of every game object.

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/AnimatedObstacle.h"
#include "game/ClickObstacle.h"
#include "game/DeathParticleSystem.h"
#include "game/GameState.h"
#include "game/LandingParticleSystem.h"
#include "game/Object3D.h"
#include "game/Player.h"
#include "game/Scene.h"
#include "game/physics/PhysicsWorld.h"

#include "bench/HiddenContext.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Where the ball starts and restarts. The floor slabs reach y = 0.5 and the ball's radius is 0.3,
// so its lowest point starts at 0.7, 0.2 above the floor.
const glm::vec3 ballStart(0.0f, 1.0f, 0.0f);

// Its constructor lays out the whole measured course: the physics scene first, then the ball, then
// 40 kinematic boxes and 10 static ramps, all handed to the scene with addChild.
class Course {
public:
    Course()
        : shader(TAVIX_SOURCE_DIR "/assets/shaders/phong_vert.glsl", TAVIX_SOURCE_DIR "/assets/shaders/phong_frag.glsl")
    {
        // Comes first because every later step asks the scene for actors.
        scene.initPhysics();
        addBall();
        // 30 floor slabs along the way, 6 sliding hazards and 4 click walls
        // beside it: 40 kinematic boxes.
        for (int i = 0; i < 30; ++i)
            addBox<Object3D>(glm::vec3(10.0f * static_cast<float>(i), 0.0f, 0.0f), glm::vec3(5.0f, 0.5f, 3.0f),
                             "Ground");
        // Each hazard slides between its start and a point 3 units toward -z; for i = 2 that is
        // (80, 1, -6) to (80, 1, -9).
        for (int i = 0; i < 6; ++i) {
            const glm::vec3 a(20.0f + 30.0f * static_cast<float>(i), 1.0f, -6.0f);
            auto* hazard = addBox<AnimatedObstacle>(a, glm::vec3(0.5f), "Obstacle", a, a + glm::vec3(0.0f, 0.0f, -3.0f),
                                                    1.5f);
            hazard->setMode(AnimatedObstacle::PingPong);
        }
        // The click walls stand at x = 0, 40, 80 and 120 on the +z side, facing the hazards on the
        // -z side.
        for (int i = 0; i < 4; ++i)
            addBox<ClickObstacle>(glm::vec3(40.0f * static_cast<float>(i), 1.0f, 6.0f), glm::vec3(0.5f), "Obstacle");
        // 10 ramps sharing one cooked mesh.
        auto ramp = Mesh::createBox(2.0f, 0.2f, 2.0f);
        // Cooked once; all ten static actors reuse this one geometry.
        phys::TriangleMeshGeometry* geometry = scene.cookTriangleMesh(ramp);
        for (int i = 0; i < 10; ++i) {
            // Made with the identity matrix; only the static actor below is given the position.
            auto* piece = new Object3D(ramp, glm::mat4(1.0f), &shader, material());
            // For i = 3 the ramp sits at (95, -2, 8).
            const glm::vec3 at(30.0f * static_cast<float>(i) + 5.0f, -2.0f, 8.0f);
            piece->setActor(scene.createStaticMeshActor(phys::Pose(at), geometry));
            piece->getActor()->setName("Ground");
            scene.addChild(piece);
        }
    }

    // Puts the ball back at ballStart with no linear velocity and marks the game as playing again.
    void restartBall()
    {
        player->getActor()->setGlobalPose(phys::Pose(ballStart));
        player->getActor()->setLinearVelocity(glm::vec3(0.0f));
        state.setPlaying();
    }

    GameState state{GameState::Playing, 1, false};
    Shader shader;
    Scene scene;
    Player* player = nullptr;

private:
    static Material material() { return Material(glm::vec3(0.5f), glm::vec3(0.1f, 0.6f, 0.1f), 8.0f); }

    void addBall()
    {
        // The sphere mesh has radius 0.3, the same as the collider made below.
        player = new Player(5.0f, 0.6f, Mesh::createSphere(0.3f, 32, 32), glm::mat4(1.0f), &shader, material());
        phys::Actor* actor =
            scene.createDynamicActor(phys::Pose(ballStart), phys::Geometry::sphere(0.3f), glm::vec3(0.0f));
        player->setActor(actor);
        actor->setName("Player");
        actor->setMass(15.0f);
        scene.addChild(player);
        const glm::mat4 model = Transform(glm::vec3(-180.0f, 3.0f, 0.0f)).getMatrix();
        player->addChild(new DeathParticleSystem(Mesh::createBox(1, 1, 1), model, &shader, material()));
        player->addChild(new LandingParticleSystem(Mesh::createBox(1, 1, 1), model, &shader, material()));
    }

    // The extra leading arguments go to the piece's constructor before the mesh. The box mesh and
    // collider share the half extents, and the piece is returned for further setup such as a mode.
    template <class Piece, class... Leading>
    Piece* addBox(const glm::vec3& at, const glm::vec3& half, const char* tag, Leading... leading)
    {
        auto* piece = new Piece(leading..., Mesh::createBox(half.x, half.y, half.z), Transform(at).getMatrix(),
                                &shader, material());
        phys::Actor* actor = scene.createDynamicActor(phys::Pose(at), phys::Geometry::box(half), glm::vec3(0.0f));
        piece->setActor(actor);
        actor->setName(tag);
        // Kinematic, so the step does not move the boxes by gravity or contacts.
        actor->setKinematic(true);
        scene.addChild(piece);
        return piece;
    }
};

void BM_SceneUpdateOneStep(benchmark::State& st)
{
    // Static, so the hidden context is made once even though the nine repetitions each call this
    // function.
    static const bool haveContext = makeHiddenContext("bench_scene");
    if (!haveContext) {
        st.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    // Built per repetition, outside the timed loop.
    Course course;
    // A frame as long as one step at the playing time scale.
    Time::setTimeScale(1.75f);
    int frames = 0;
    for (auto _ : st) {
        // Each iteration resets the clock and advances it by 1/60 s, so every timed frame gets the
        // same step whatever the wall time.
        Time::init(0.0);
        Time::update(1.0 / 60.0);
        course.scene.update();
        // Back to the start before the ball rolls off the course.
        if (++frames % 1200 == 0) {
            st.PauseTiming();
            course.restartBall();
            st.ResumeTiming();
        }
    }
    // Shows that the ball really rolled along the course while timed.
    st.counters["ball_x"] = course.player->transform.getPosition().x;
    // Records the final position only.
    st.counters["ball_y"] = course.player->transform.getPosition().y;
    // Back to normal speed so that later code does not inherit the benchmark's scale.
    Time::setTimeScale(1.0f);
}

// Nine repetitions, reporting only their mean, median and spread.
BENCHMARK(BM_SceneUpdateOneStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
