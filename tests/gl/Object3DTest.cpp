// Drawing game objects and clearing a whole course.

#include "CourseFixture.h"

#include "engine/Camera.h"
#include "game/ClickObstacle.h"
#include "game/Object3D.h"
#include "game/Obstacle.h"
#include "game/Particle.h"

#include <glm/gtc/matrix_transform.hpp>

#include <sstream>
#include <string>

namespace {

using tavixtest::CourseTest;

// Reads the program the last draw left bound; glGetIntegerv only writes signed integers, so the
// value is cast back to the GLuint type that Shader::getProgram is compared against.
GLuint currentProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return static_cast<GLuint>(program);
}

// The log without the lines that meshes print as they go.
std::string classLines(const std::string& log)
{
    // Keeps each line that does not start with "[Mesh]"; rfind with position 0 only looks at the
    // start of the line, so it works as a starts-with check. Each kept line gets its own "\n", so
    // the result ends with a newline even when the captured text does not.
    std::istringstream in(log);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.rfind("[Mesh]", 0) != 0)
            kept += line + "\n";
    return kept;
}

glm::mat4 viewProjOf(const Shader& shader)
{
    // Starts from zeros so that a failed uniform read shows up as a zero matrix in the comparison.
    glm::mat4 m(0.0f);
    // glGetUniformfv writes all 16 floats column by column, which matches glm's column-major
    // layout starting at m[0][0].
    glGetUniformfv(shader.getProgram(), shader.getUniformLocation("viewProj"), &m[0][0]);
    return m;
}

class Object3DTest : public CourseTest {
protected:
    // A kinematic box drawn from a model that the level scaled.
    Object3D* scaledPiece(const glm::vec3& position)
    {
        // The model matrix carries a uniform scale of 2, while the actor's pose has none. A draw
        // that rebuilds the matrix from the pose therefore shows whether the scale survives.
        auto* piece = new Object3D(Mesh::createBox(1, 1, 1),
                                   Transform(position, glm::vec3(0.0f), glm::vec3(2.0f)).getMatrix(),
                                   objectShader.get(), pieceMaterial());
        phys::Actor* actor =
            scene.createDynamicActor(phys::Pose(position), phys::Geometry::box(glm::vec3(1.0f)), glm::vec3(0.0f));
        // The piece is kinematic, so its pose changes only when a test sets it.
        actor->setKinematic(true);
        piece->setActor(actor);
        scene.addChild(piece);
        return piece;
    }
};

TEST_F(Object3DTest, DrawTakesTheActorPoseAndDropsTheModelScale)
{
    Object3D* piece = scaledPiece(glm::vec3(1.0f, 2.0f, 3.0f));
    // Before any draw, the matrix still holds the model's scale of 2 in its first diagonal entry.
    EXPECT_FLOAT_EQ(piece->transform.getMatrix()[0][0], 2.0f);
    piece->getActor()->setGlobalPose(phys::Pose(glm::vec3(4.0f, 5.0f, 6.0f)));
    piece->draw(glm::mat4(1.0f));
    // After a draw, the matrix is a pure translation to the pose set just above. The pose replaces
    // the matrix, and the scale of 2 is gone.
    EXPECT_EQ(piece->transform.getMatrix(), glm::translate(glm::mat4(1.0f), glm::vec3(4.0f, 5.0f, 6.0f)));
    EXPECT_EQ(currentProgram(), objectShader->getProgram());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Object3DTest, ShadowPassProgramOverridesEveryObjectButLeavesParticlesAlone)
{
    Object3D* piece = scaledPiece(glm::vec3(0.0f));
    Shader shadow("assets/shaders/shadow_simple_vert.glsl", "assets/shaders/shadow_simple_frag.glsl");
    shadow.addUniform("model");
    // overrideShader is shared state read by the draws below. It is put back to nullptr before the
    // test ends.
    overrideShader = &shadow;
    piece->draw(glm::mat4(1.0f));
    EXPECT_EQ(currentProgram(), shadow.getProgram());

    Player* ball = addPlayer(glm::vec3(0.0f, 5.0f, 0.0f));
    // After disable, the ball's draw draws its death burst. That burst still binds the particle
    // program, despite the override.
    ball->disable(); // the death burst is now drawn
    ball->draw(glm::mat4(1.0f));
    EXPECT_EQ(currentProgram(), particleShader->getProgram());
    overrideShader = nullptr;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Object3DTest, InactiveObjectStillDrawsItsChildrenUnderItsMatrix)
{
    struct Recorder : Object {
        void draw(glm::mat4 parent) override { seen = parent; ++draws; }
        glm::mat4 seen{0.0f};
        int draws = 0;
    } recorder;
    auto* piece = new Object3D(Mesh::createBox(1, 1, 1), Transform(glm::vec3(1.0f, 0.0f, 0.0f)).getMatrix(),
                               objectShader.get(), pieceMaterial());
    scene.addChild(piece);
    piece->addChild(&recorder);
    piece->active = false;
    const glm::mat4 parent = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 2.0f, 0.0f));
    piece->draw(parent);
    EXPECT_EQ(recorder.draws, 1);
    // The child receives the parent matrix times the piece's own matrix: a translation of (0, 2,
    // 0) times one of (1, 0, 0) gives (1, 2, 0), even though the piece is inactive.
    EXPECT_EQ(recorder.seen, parent * piece->transform.getMatrix());
    // The recorder lives on the stack, so it is taken out of the piece's children before the piece
    // can be cleared with the scene.
    piece->children.clear();
}

TEST_F(Object3DTest, SceneRenderSendsTheCameraAndDrawsTheCourse)
{
    scaledPiece(glm::vec3(0.0f, 0.0f, -10.0f));
    Camera camera(60.0f, 64.0f, 64.0f, 0.1f, 80.0f);
    camera.transform.setPosition(glm::vec3(0.0f, 1.0f, 0.0f));
    scene.setActiveCamera(&camera);
    scene.render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLfloat viewPos[3] = {};
    glGetUniformfv(objectShader->getProgram(), objectShader->getUniformLocation("viewPos"), viewPos);
    // The camera was placed at y = 1, and render sends that position as viewPos.
    EXPECT_FLOAT_EQ(viewPos[1], 1.0f);
    // With an ordinary camera transform, viewProj is the projection times the inverse of the
    // camera's world matrix.
    EXPECT_EQ(viewProjOf(*objectShader), camera.getProjection() * glm::inverse(camera.transform.getMatrix()));

    // A camera that holds a view matrix is used as it is, and its column 3
    // still goes out as the position.
    camera.setTransformIsView(true);
    scene.render();
    EXPECT_EQ(viewProjOf(*objectShader), camera.getProjection() * camera.transform.getMatrix());
    // The camera is a local, so the scene must stop pointing at it before the test returns.
    scene.setActiveCamera(nullptr);
}

TEST_F(Object3DTest, ClearingACourseNamesEveryPieceAndLeavesNothingBehind)
{
    phys::World* world = scene.getWorld();
    const int particlesBefore = Particle::liveCount();
    auto ramp = Mesh::createBox(2.0f, 0.2f, 2.0f);

    // Three rounds show that a cleared scene can be filled and cleared again with the same counts
    // each time.
    for (int round = 0; round < 3; ++round) {
        addPlayer(glm::vec3(0.0f, 1.0f, 0.0f));
        addBox<Object3D>(glm::vec3(0.0f), glm::vec3(5.0f, 0.5f, 5.0f), "Ground");
        addBox<Obstacle>(glm::vec3(3.0f, 1.0f, 0.0f), glm::vec3(0.5f), "Obstacle");
        addBox<ClickObstacle>(glm::vec3(4.0f, 1.0f, 0.0f), glm::vec3(0.5f), "Obstacle");
        // One cooked triangle mesh is shared by both static ramps. A triangleMeshCount of 0 after
        // clear shows the shared mesh is released too.
        phys::TriangleMeshGeometry* geometry = scene.cookTriangleMesh(ramp);
        for (int i = 0; i < 2; ++i) {
            auto* piece = new Object3D(ramp, glm::mat4(1.0f), objectShader.get(), pieceMaterial());
            piece->setActor(scene.createStaticMeshActor(phys::Pose(glm::vec3(10.0f + 5.0f * i, 0.0f, 0.0f)), geometry));
            piece->getActor()->setName("Ground");
            scene.addChild(piece);
        }
        // Five frames of 0.02 s let the world step and the pieces update before the scene is
        // cleared.
        for (int i = 0; i < 5; ++i)
            frame(0.02f);

        ::testing::internal::CaptureStdout();
        scene.clear();
        EXPECT_EQ(classLines(::testing::internal::GetCapturedStdout()),
                  "Object3D\nObject3D\nClickObstacle\nObstacle\nObject3D\nPlayer\n");
        EXPECT_EQ(world->actorCount(), 0u);
        EXPECT_EQ(world->triangleMeshCount(), 0u);
        // Returning to the count from before the loop shows the particles of the player's systems
        // were freed along with it.
        EXPECT_EQ(Particle::liveCount(), particlesBefore);
    }
}

} // namespace
