#pragma once

// A small course in a real physics world with real meshes and programs: the
// ground the game-object tests stand on.

#include "support/GlContext.h"

#include "engine/Input.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/DeathParticleSystem.h"
#include "game/GameState.h"
#include "game/LandingParticleSystem.h"
#include "game/Player.h"
#include "game/Scene.h"
#include "game/physics/PhysicsWorld.h"

#include <memory>
#include <utility>

namespace tavixtest {

// The real time of a frame that runs exactly one world step.
inline constexpr double oneStep = 1.0 / 60.0;

class CourseTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        Input::reset();
        Input::init(window());
        Time::setTimeScale(1.0f);
        Time::init(clockNow);
        objectShader = std::make_unique<Shader>("assets/shaders/phong_vert.glsl", "assets/shaders/phong_frag.glsl");
        particleShader = std::make_unique<Shader>("assets/shaders/phong_instancing_vert.glsl",
                                                  "assets/shaders/phong_instancing_frag.glsl");
        for (Shader* program : {objectShader.get(), particleShader.get()})
            for (const char* name : {"model", "viewProj", "viewPos", "material.diffuseColor", "material.coeff",
                                     "material.shininess", "material.useDiffTxt", "material.useNormTxt",
                                     "material.useSpecTxt", "material.diffuseTxt", "material.normalTxt",
                                     "material.specularTxt", "material.uvScaling"})
                program->addUniform(name);
        // The shadow samplers get units of their own, as the render pipeline
        // gives them, so that drawing is valid.
        for (const auto& [name, unit] : {std::pair{"shadowMap", 2}, std::pair{"shadowCube", 3}}) {
            objectShader->addUniform(name);
            objectShader->setUniform(name, unit);
        }
        scene.initPhysics();
    }

    void TearDown() override
    {
        ::testing::internal::CaptureStdout();
        scene.clear();
        (void)::testing::internal::GetCapturedStdout();
        Input::reset();
        Time::setTimeScale(1.0f);
    }

    // The start of a frame of the given real time at the given time scale:
    // the clock moves on (a frame of 1/60 s runs one world step) and the
    // input tables are cleared for the frame's events.
    void beginFrame(double frameTime, float scale = 1.0f)
    {
        Time::setTimeScale(scale);
        clockNow += frameTime;
        Time::update(clockNow);
        Input::update();
    }

    void frame(double frameTime, float scale = 1.0f)
    {
        beginFrame(frameTime, scale);
        scene.update();
    }

    // The frame's event poll delivered these key or button events.
    static void pressKey(int key) { Input::keyCallback(nullptr, key, 0, 1, 0); }
    static void releaseMouse() { Input::mouseButtonCallback(nullptr, 0, 0, 0); }

    // The ball as every level builds it: a sphere of radius 0.3 and mass 15
    // carrying its death and landing bursts.
    Player* addPlayer(const glm::vec3& position)
    {
        const Material ballMaterial(glm::vec3(1.0f), glm::vec3(0.1f, 0.6f, 0.1f), 25.0f);
        auto* player = new Player(5.0f, 0.6f, Mesh::createSphere(0.3f, 32, 32), glm::mat4(1.0f),
                                  objectShader.get(), ballMaterial);
        phys::Actor* actor =
            scene.createDynamicActor(phys::Pose(position), phys::Geometry::sphere(0.3f), glm::vec3(0.0f));
        player->setActor(actor);
        actor->setName("Player");
        actor->setMass(15.0f);
        scene.addChild(player);

        const Material burst(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.1f, 0.6f, 0.1f), 2.0f);
        const glm::mat4 model = Transform(glm::vec3(-180.0f, 3.0f, 0.0f)).getMatrix();
        player->addChild(new DeathParticleSystem(Mesh::createBox(1, 1, 1), model, particleShader.get(), burst));
        player->addChild(new LandingParticleSystem(Mesh::createBox(1, 1, 1), model, particleShader.get(), burst));
        return player;
    }

    // A kinematic box piece of the given class, tagged and added to the scene.
    template <class Piece, class... Leading>
    Piece* addBox(const glm::vec3& position, const glm::vec3& halfExtents, const char* tag, Leading&&... leading)
    {
        auto* piece = new Piece(std::forward<Leading>(leading)..., Mesh::createBox(halfExtents.x, halfExtents.y,
                                                                                    halfExtents.z),
                                Transform(position).getMatrix(), objectShader.get(), pieceMaterial());
        phys::Actor* actor =
            scene.createDynamicActor(phys::Pose(position), phys::Geometry::box(halfExtents), glm::vec3(0.0f));
        piece->setActor(actor);
        actor->setName(tag);
        actor->setKinematic(true);
        scene.addChild(piece);
        return piece;
    }

    static Material pieceMaterial() { return Material(glm::vec3(0.4f, 0.4f, 0.4f), glm::vec3(0.1f, 0.6f, 0.1f), 8.0f); }

    std::unique_ptr<Shader> objectShader;
    std::unique_ptr<Shader> particleShader;
    GameState state{GameState::Playing, 1, false};
    double clockNow = 0.0;
    Scene scene;
};

} // namespace tavixtest
