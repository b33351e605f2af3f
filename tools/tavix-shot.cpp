// Renders the real frame of one level after a number of frames and writes it
// as a PNG: tavix-shot --level N --frames K --out FILE.png [--state gameover|completed]
// The game runs on a hidden window with a steady 60 frames per second clock
// and no input, so the ball rolls forward on its own.

#include "game/App.h"
#include "game/GameState.h"

#include "tools/PngWriter.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    return argc % 2 == 1 && !o.out.empty() && o.level >= 1 && o.level <= 6 && o.frames >= 0 &&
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

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: tavix-shot --level N --frames K --out FILE.png [--state gameover|completed]\n");
        return 2;
    }

    App app;
    app.visibleWindow = false;
    double now = 0.0;
    app.clock = [&now] { return now; };
    app.pollEvents = [] {};
    if (appStartup(app) != 0)
        return 1;
    for (int level = 1; level < o.level; ++level)
        appNextLevel(app);

    for (int frame = 0; frame <= o.frames; ++frame) {
        if (frame == o.frames && !o.state.empty()) {
            GameState* state = GameState::getInstance();
            if (o.state == "gameover")
                state->setGameOver();
            else
                state->setLevelCompleted();
        }
        now += 1.0 / 60.0;
        if (!appFrame(app))
            break;
    }
    // An end screen blurs in over many frames; show it fully blurred.
    if (!o.state.empty()) {
        for (int frame = 0; frame < 200 && app.fade < 1.0f; ++frame) {
            now += 1.0 / 60.0;
            if (!appFrame(app))
                break;
        }
    }

    const std::vector<uint8_t> rgb = readImage(app.targets.ncb1, app.width, app.height);
    const bool written = png::writeRgbBottomUp(o.out, app.width, app.height, rgb);
    appShutdown(app);
    if (!written) {
        std::fprintf(stderr, "tavix-shot: cannot write '%s'\n", o.out.c_str());
        return 1;
    }
    std::printf("wrote %s (%dx%d, level %d)\n", o.out.c_str(), app.width, app.height, o.level);
    return 0;
}
