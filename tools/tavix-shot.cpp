// Renders the real frame of one level and writes it as a PNG:
//
//     tavix-shot --level N --frames K --out FILE.png [--state gameover|completed]
//
// The gameplay harness plays level N as a player would (the level's own
// script) for K frames and the last of them is drawn. With --state the
// harness first plays the scripted loss (the ball rolls off the course) or
// the level's scripted completion, then K frames of the end screen. Runs from
// the repository root (it reads assets/), at the settings' window size.

#include "tools/PngWriter.h"
#include "tools/harness/Courses.h"

#include "game/App.h"
#include "game/GameState.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Options {
    int level = 1;
    int frames = 60;
    std::string out;
    std::string state;
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--level")
            o.level = std::atoi(value);
        else if (key == "--frames")
            o.frames = std::atoi(value);
        else if (key == "--out")
            o.out = value;
        else if (key == "--state")
            o.state = value;
        else
            return false;
    }
    // The closing scene has no course to complete or lose.
    const int lastLevel = o.state.empty() ? 6 : 5;
    return argc % 2 == 1 && !o.out.empty() && o.level >= 1 && o.level <= lastLevel && o.frames >= 0 &&
           (o.state.empty() || o.state == "gameover" || o.state == "completed");
}

std::vector<uint8_t> readImage(GLuint texture, int width, int height)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return rgb;
}

// Plays up to `frames` frames of the level's script; the closing scene has
// none, so its frames just run.
void playFrames(harness::Game& game, int level, int frames)
{
    if (frames <= 0)
        return;
    if (level <= 5) {
        const harness::ScriptResult played = harness::completeLevel(level).run(game, frames * harness::Game::frameTime);
        frames -= static_cast<int>(played.frames);
    }
    for (int i = 0; i < frames && game.frame(); ++i) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: tavix-shot --level N --frames K --out FILE.png [--state gameover|completed]\n"
                             "       (N from 1 to 6; 1 to 5 with --state)\n");
        return 2;
    }

    // Drawing is most of a frame's cost: only the frame that is shot is drawn.
    harness::Options options;
    options.renderEvery = 1 << 30;
    harness::Game game(options);
    harness::goToLevel(game, o.level);

    if (o.state == "gameover") {
        const harness::ScriptResult lost = harness::fallOffTheCourse().run(game);
        if (game.state() != GameState::GameOver) {
            std::fprintf(stderr, "tavix-shot: the scripted loss did not end the attempt: %s\n", lost.failure.c_str());
            return 1;
        }
    } else if (o.state == "completed") {
        const harness::ScriptResult done = harness::completeLevel(o.level).run(game);
        if (!done.completed) {
            std::fprintf(stderr, "tavix-shot: the level's script did not complete it: %s\n", done.failure.c_str());
            return 1;
        }
    }

    if (o.state.empty())
        playFrames(game, o.level, o.frames - 1);
    else
        for (int i = 0; i + 1 < o.frames && game.frame(); ++i) {
        }
    game.setRenderEvery(1);
    game.frame();

    App& app = game.app();
    const std::vector<uint8_t> rgb = readImage(app.targets.ncb1, app.width, app.height);
    if (!png::writeRgbBottomUp(o.out, app.width, app.height, rgb)) {
        std::fprintf(stderr, "tavix-shot: cannot write '%s'\n", o.out.c_str());
        return 1;
    }
    std::printf("wrote %s (%dx%d, level %d)\n", o.out.c_str(), app.width, app.height, o.level);
    return 0;
}
