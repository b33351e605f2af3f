// Plays levels with the gameplay harness and reports what happened:
//
//     tavix-play [--size WIDTHxHEIGHT] [--render-every N] [--fps F | --jitter SEED] [--stall]
//                [--read-jitter US [--seed N]] [--record FILE] [first level [last level]]
//     tavix-play --help
//
// Runs from the repository root (it reads assets/). Each level is reached
// with the right arrow, played by its script to the Completed screen and
// reported with its frame count, the time the frames took, the seconds of
// game time (game_s) and on the game's clock (real_s) that it lasted, and how
// many frames ran how many world steps (steps=K:N,...: N frames ran K steps,
// K ascending; a frame after a stall runs 15). A lost attempt is restarted
// with SPACE and played again, at most three attempts a level. The clock is
// ideal (1/60 s a frame) unless --fps gives a steady rate, --jitter random
// frame times from 1/70 to 1/50 s, or --stall a 1 s pause every 10 s.
// --read-jitter locks the frames to a display of F Hz (--fps, 60 by default):
// reading k comes k/F s after the start, off its tick by a random amount
// within ±US microseconds that does not carry over (--seed picks the random
// amounts); with --stall it stalls too, and the ticks go on after each stall.
// The report goes to standard error, the game's own log lines to standard
// output.

#include "tools/harness/Courses.h"
#include "tools/harness/Recording.h"

#include "game/GameState.h"

#include <glm/gtx/string_cast.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const usage =
    "usage: tavix-play [--size WIDTHxHEIGHT] [--render-every N] [--fps F | --jitter SEED] [--stall]\n"
    "                  [--read-jitter US [--seed N]] [--record FILE] [first level [last level]]\n"
    "\n"
    "Plays levels 1 to 5 (default: level 1) with the scripted player and reports each level:\n"
    "frames, time, game_s= and real_s= (their ratio is the game's pace, 1.75) and\n"
    "steps=K:N,... (N frames ran K world steps).\n"
    "\n"
    "  --size WIDTHxHEIGHT  play in a window of that size instead of the settings' one\n"
    "  --render-every N     draw one frame in N (the game plays the same)\n"
    "  --fps F              a steady clock of F frames a second (default: exactly 1/60 s a frame)\n"
    "  --jitter SEED        random frame times from 1/70 to 1/50 s, the same for the same seed\n"
    "  --stall              the game stops for 1 s every 10 s\n"
    "  --read-jitter US     frames locked to a display of F Hz (--fps, default 60): reading k is\n"
    "                       k/F s, off its tick by up to +-US microseconds, not carried over;\n"
    "                       combines with --stall\n"
    "  --seed N             the seed of the reading jitter (default 1)\n"
    "  --record FILE        keep every frame's input and the ball's way in FILE\n"
    "  --help               print this and exit\n"
    "\n"
    "TAVIX_PLAY_TRACE=n adds the ball's position every n frames.\n";

} // namespace

int main(int argc, char** argv)
{
    // --size plays in a window of that size instead of the settings' one.
    // --render-every N draws only one frame in N (the game plays the same).
    // --record FILE keeps every frame's input and the ball's way (see
    // tools/harness/Recording.h).
    harness::Options options;
    std::string recordPath;
    bool displayLocked = false;
    bool randomFrames = false;
    double readJitter = 0.0;
    unsigned readSeed = 1;
    int arg = 1;
    while (argc > arg && argv[arg][0] == '-') {
        const std::string option = argv[arg];
        if (option == "--help" || option == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (option == "--stall") {
            options.clock.kind = harness::Clock::Stall;
            ++arg;
        } else if (argc <= arg + 1) {
            std::fprintf(stderr, "tavix-play: option %s needs a value\n%s", option.c_str(), usage);
            return 2;
        } else if (option == "--size" &&
            std::sscanf(argv[arg + 1], "%dx%d", &options.windowWidth, &options.windowHeight) == 2) {
            arg += 2;
        } else if (option == "--render-every" && std::sscanf(argv[arg + 1], "%d", &options.renderEvery) == 1) {
            arg += 2;
        } else if (option == "--fps" && std::sscanf(argv[arg + 1], "%lf", &options.clock.fps) == 1 &&
                   options.clock.fps > 0.0) {
            if (options.clock.kind != harness::Clock::Stall)
                options.clock.kind = harness::Clock::Steady;
            arg += 2;
        } else if (option == "--jitter" && std::sscanf(argv[arg + 1], "%u", &options.clock.seed) == 1) {
            options.clock.kind = harness::Clock::Jitter;
            randomFrames = true;
            arg += 2;
        } else if (option == "--read-jitter" && std::sscanf(argv[arg + 1], "%lf", &readJitter) == 1 &&
                   readJitter >= 0.0) {
            displayLocked = true;
            arg += 2;
        } else if (option == "--seed" && std::sscanf(argv[arg + 1], "%u", &readSeed) == 1) {
            arg += 2;
        } else if (option == "--record") {
            recordPath = argv[arg + 1];
            arg += 2;
        } else {
            std::fprintf(stderr, "tavix-play: bad option %s\n%s", option.c_str(), usage);
            return 2;
        }
    }
    if (displayLocked) {
        if (randomFrames) {
            std::fprintf(stderr, "tavix-play: --jitter and --read-jitter are two different clocks\n%s", usage);
            return 2;
        }
        // A display never runs faster than its frames: reading k stays
        // between readings k - 1 and k + 1.
        if (readJitter * 1e-6 >= 0.5 / options.clock.fps) {
            std::fprintf(stderr, "tavix-play: --read-jitter must stay under half a frame (%.0f us at %g Hz)\n",
                         0.5e6 / options.clock.fps, options.clock.fps);
            return 2;
        }
        options.clock = harness::Clock::display(options.clock.fps, readJitter,
                                                options.clock.kind == harness::Clock::Stall, readSeed);
    }
    const int first = argc > arg ? std::atoi(argv[arg]) : 1;
    const int last = argc > arg + 1 ? std::atoi(argv[arg + 1]) : first;
    // TAVIX_PLAY_TRACE=n adds the ball's position every n frames.
    const char* traceSetting = std::getenv("TAVIX_PLAY_TRACE");
    const int trace = traceSetting != nullptr ? std::atoi(traceSetting) : 0;
    if (first < 1 || last > 5 || first > last) {
        std::fprintf(stderr, "tavix-play: levels go from 1 to 5\n%s", usage);
        return 2;
    }

    harness::Game game(options);
    harness::goToLevel(game, first);
    if (!recordPath.empty())
        game.startRecording();

    // A lost attempt is played again from the Game Over screen, as a player
    // would, up to three attempts a level.
    constexpr int attemptsPerLevel = 3;
    int failures = 0;
    for (int level = first; level <= last && failures == 0; ++level) {
        for (int attempt = 1; attempt <= attemptsPerLevel; ++attempt) {
            const auto start = std::chrono::steady_clock::now();
            const double gameStart = game.gameTime();
            const double realStart = game.realTime();
            game.resetStepCounts();
            const harness::ScriptResult result = harness::completeLevel(level).run(game, 340.0, trace);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            for (const std::string& line : result.log)
                std::fprintf(stderr, "  %s\n", line.c_str());
            std::fprintf(stderr,
                         "level %d: %s in %ld frames, %.1f s (%.2f ms per frame), game_s=%.3f real_s=%.3f steps=%s, "
                         "ball %s%s\n",
                         level, result.completed ? "completed" : "FAILED", result.frames, seconds,
                         1000.0 * seconds / static_cast<double>(result.frames > 0 ? result.frames : 1),
                         game.gameTime() - gameStart, game.realTime() - realStart,
                         game.stepCounts().describe().c_str(),
                         glm::to_string(game.ballPosition()).c_str(),
                         attempt > 1 ? (", attempt " + std::to_string(attempt)).c_str() : "");
            if (result.completed)
                break;
            std::fprintf(stderr, "  %s\n", result.failure.c_str());
            const bool lost = game.state() == GameState::GameOver;
            // A player does not press SPACE at the same moment every time.
            for (int i = 0; lost && i < attempt; ++i)
                game.frame();
            if (!lost || attempt == attemptsPerLevel || !harness::restartLevel().run(game).completed) {
                ++failures;
                break;
            }
        }
        if (failures == 0 && level < last && !harness::continueToNextLevel().run(game).completed) {
            std::fprintf(stderr, "SPACE on the Completed screen did not start level %d\n", level + 1);
            ++failures;
        }
    }
    if (!recordPath.empty() && !harness::saveRun(recordPath, game.recording())) {
        std::fprintf(stderr, "tavix-play: could not write %s\n", recordPath.c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
