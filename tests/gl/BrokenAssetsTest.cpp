/*
 * Plays the whole game in-process from a temporary asset directory whose data files are removed,
 * overwritten with junk, or lacking shaders. `playEveryLevel` starts the game, then moves through
 * levels 2 to 5 and the closing scene with `appNextLevel`, running three frames on each. It
 * returns the captured log, and each test searches that log for the game's messages about files it
 * could not load. The clock is derived from a frame counter, so each frame is 1/60 s, and no
 * events are ever delivered.
 */
#include "game/App.h"

#include "engine/Input.h"
#include "engine/Time.h"
#include "game/GameState.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

// The whole game in-process with its data files broken, built level by level:
// every level and the closing scene build and play a few frames without the
// files they load, and each missing file is named.

namespace {

namespace fs = std::filesystem;

class BrokenAssets : public testing::Test {
protected:
    void SetUp() override {
        // A small window, so each frame renders little.
        assets.writeSettings("[window]\nwidth=160\nheight=120\ntitle=Tavix broken assets\n");
        workDir = fs::current_path();
        // The game loads from relative "assets/..." paths, so the working directory moves into the
        // temporary copy. TearDown moves it back.
        fs::current_path(assets.dir());
        app.visibleWindow = false;
        // The clock reads the frame counter, so each increment of `frames` advances time by 1/60
        // s.
        app.clock = [this] { return static_cast<double>(frames) / 60.0; };
        app.pollEvents = [] {};
    }

    void TearDown() override {
        if (app.window != nullptr) {
            appShutdown(app);
        }
        Input::reset();
        Time::setTimeScale(1.0f);
        fs::current_path(workDir);
    }

    void spoil(const std::string& file, const std::string& bytes) const {
        // Replaces the file's whole contents with `bytes`.
        std::ofstream(assets.assets() / file, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Starts the game, then builds levels 2 to 5 and the closing scene,
    // playing a few frames on each. The game's log.
    std::string playEveryLevel() {
        testing::internal::CaptureStdout();
        if (appStartup(app) != 0) {
            ADD_FAILURE() << "start-up failed";
            return testing::internal::GetCapturedStdout();
        }
        for (int level = 1; level <= 6; ++level) {
            if (level > 1) {
                // Level 1 comes from start-up. Levels 2 to 6 are built directly, and level 6 is
                // the closing scene.
                appNextLevel(app);
            }
            EXPECT_EQ(app.sceneManager->getGameStateRecord().getLevel(), level);
            for (int i = 0; i < 3; ++i) {
                // The counter moves before each frame, so every frame sees 1/60 s of new time.
                ++frames;
                EXPECT_TRUE(appFrame(app)) << "level " << level;
            }
        }
        return testing::internal::GetCapturedStdout();
    }

    tavixtest::TempAssets assets;
    fs::path workDir;
    App app;
    long frames = 0;
};

TEST_F(BrokenAssets, EveryLevelPlaysWithoutItsModelsTexturesAndFont) {
    for (const char* model : {"ball.obj", "test.obj", "ramp.obj", "arrow.obj", "ball.mtl"}) {
        fs::remove(assets.assets() / "objects" / model);
    }
    for (const char* texture : {"ball_texture.dds", "test_texture.dds"}) {
        fs::remove(assets.assets() / "textures" / texture);
    }
    fs::remove(assets.assets() / "fonts" / "robo.ttf");

    const std::string log = playEveryLevel();
    // The material file is removed but is not looked for in the log.
    for (const char* model : {"ball.obj", "test.obj", "ramp.obj", "arrow.obj"}) {
        EXPECT_NE(log.find(std::string("[Mesh] Could not load model 'assets/objects/") + model + "'"),
                  std::string::npos)
            << model;
    }
    for (const char* texture : {"ball_texture.dds", "test_texture.dds"}) {
        EXPECT_NE(log.find(std::string("[Texture] Could not load texture 'assets/textures/") + texture + "'"),
                  std::string::npos)
            << texture;
    }
    EXPECT_NE(log.find("ERROR::FREETYPE: Failed to load fonst\n"), std::string::npos);
}

TEST_F(BrokenAssets, EveryLevelPlaysWithGarbageInEveryDataFile) {
    std::string garbage(3000, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        // The same 3000 bytes on every run, each in the range 0 to 250.
        garbage[i] = static_cast<char>((i * 7919u + 13u) % 251u);
    }
    for (const char* file : {"objects/ball.obj", "objects/test.obj", "objects/ramp.obj", "objects/arrow.obj",
                             "objects/ball.mtl", "textures/ball_texture.dds", "textures/test_texture.dds",
                             "fonts/robo.ttf"}) {
        spoil(file, garbage);
    }
    const std::string log = playEveryLevel();
    // Only these three load failures are required to appear in the log.
    EXPECT_NE(log.find("[Mesh] Could not load model 'assets/objects/ramp.obj'"), std::string::npos);
    EXPECT_NE(log.find("[Texture] Could not load texture 'assets/textures/test_texture.dds'"), std::string::npos);
    EXPECT_NE(log.find("ERROR::FREETYPE: Failed to load fonst\n"), std::string::npos);
}

} // namespace

namespace {

TEST_F(BrokenAssets, EveryLevelPlaysWithoutShaders) {
    // Every shader source is gone, so no program can compile, and the game must still start and
    // play each level.
    fs::remove_all(assets.assets() / "shaders");
    const std::string log = playEveryLevel();
    EXPECT_NE(log.find("[Shader] Could not compile 'assets/shaders/phong_vert.glsl'\n"), std::string::npos);
    EXPECT_NE(log.find("[Shader] Could not compile 'assets/shaders/shadow_cube_geo.glsl'\n"), std::string::npos);
}

} // namespace
