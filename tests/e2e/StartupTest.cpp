/*
 * End-to-end tests that start the game binary in a scratch asset directory, with a settings file
 * written, removed or left as it is, and check its exit code and the exact text it prints. The
 * tests that expect a window use playUntilClosed, which finds the window by title and process id,
 * checks its size and that the sky's clear colour reaches a corner pixel, then asks it to close
 * and waits for the exit. The start-up failure tests compare the whole output, which ends with the
 * empty texture's deletion line.
 */
#include "support/ProgramRun.h"
#include "support/Sky.h"
#include "support/XWindow.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using tavixtest::ProgramRun;
using tavixtest::RunResult;
using tavixtest::showsTheSky;
using tavixtest::TempAssets;
using tavixtest::XWindowProbe;

// The empty texture shared by every material says goodbye when the process ends.
const std::string kEmptyTextureGone = "[Texture] Texture with id 0 was deleted \n";

// Starts the game, waits for its window, checks its size and that frames
// reach the screen, then closes it the way a window manager would.
RunResult playUntilClosed(const TempAssets& assets, const std::string& title, int width, int height) {
    // The run is waited for at the end even when no window appears, so every path returns a
    // RunResult.
    ProgramRun run(tavixtest::tavixBinary(), assets.dir());
    XWindowProbe probe;
    EXPECT_TRUE(probe.connected()) << "no X display";
    // Matching the process id as well as the title keeps a window of another process from being
    // taken for this run's window.
    if (probe.waitForWindow(title, run.pid(), 20s)) {
        EXPECT_EQ(probe.width(), width);
        EXPECT_EQ(probe.height(), height);
        // If the corner cannot be read at all, the message prints -1 for each channel.
        EXPECT_TRUE(probe.waitForPixel(2, 2, showsTheSky, 20s))
            << "no frame with the sky's clear colour was shown; the corner is "
            << testing::PrintToString(probe.pixel(2, 2).value_or(std::array<int, 3>{-1, -1, -1}));
        // The close request is the only way this run ends before the 30 s wait, so a non-zero exit
        // code means closing went wrong.
        probe.requestClose();
    } else {
        ADD_FAILURE() << "no window titled '" << title << "'";
    }
    return run.wait(30s);
}

TEST(Startup, OpensTheWindowOfTheSettingsAndEndsWhenItIsClosed) {
    TempAssets assets;
    assets.writeSettings("[window]\nwidth=640\nheight=360\ntitle=Tavix e2e settings\n\n"
                         "[camera]\nfov=60\nnear=0.1\nfar=80\n");
    const RunResult result = playUntilClosed(assets, "Tavix e2e settings", 640, 360);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // rfind with a start of 0 only matches at position 0, so this checks that the output begins
    // with the shader line.
    EXPECT_EQ(result.output.rfind("Set shaders \n", 0), 0u) << result.output;
    EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Error while reading file"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Severity = High"), std::string::npos) << result.output;
}

TEST(Startup, WithoutSettingsUsesTheDefaults) {
    TempAssets assets;
    assets.removeSettings();
    const RunResult result = playUntilClosed(assets, "Tavix", 800, 800);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // With no settings file, the window is expected at 800 by 800 and titled "Tavix".
    EXPECT_EQ(result.output.rfind("Set shaders \n"
                                  "ERROR: Failed to load 'assets/settings.ini'. Using default values instead.\n",
                                  0),
              0u)
        << result.output;
}

TEST(Startup, ZeroWidthFailsTheWindowGateWithoutWaiting) {
    TempAssets assets;
    assets.writeSettings("[window]\nwidth=0\nheight=800\ntitle=Tavix\n");
    const RunResult result = tavixtest::runTavix(assets, 20s);
    // A timeout here means the game blocked on input instead of exiting.
    EXPECT_FALSE(result.timedOut) << "waited for Enter although standard input is not a terminal";
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "Set shaders \n"
                             "ERROR: Setting 'width' in [window] is '0': no window can be 0 pixels wide, and the game "
                             "stops at start-up.\n"
                             "ERROR: Failed to create window - GLFW\n" +
                                 kEmptyTextureGone);
}

TEST(Startup, NoDisplayFailsTheGlfwGate) {
    TempAssets assets;
    // The last list names environment variables left out of the child's environment, so GLFW finds
    // no display.
    ProgramRun run(tavixtest::tavixBinary(), assets.dir(), {}, {"DISPLAY", "WAYLAND_DISPLAY"});
    const RunResult result = run.wait(20s);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "Set shaders \nERROR: Failed to initialize GLFW\n" + kEmptyTextureGone);
}

TEST(Startup, MalformedLinesKeepTheWellFormedEntries) {
    TempAssets assets;
    // The exact output below names only the width and the height, so the line without '=' is
    // dropped without a message.
    assets.writeSettings("[window]\nthis line is not a setting\nwidth=0\nheight=[oops\n");
    const RunResult result = tavixtest::runTavix(assets, 20s);
    // The width still reaches the window: creation fails as with a clean file.
    // The width of 0 and the value that is not a number are named.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "Set shaders \n"
                             "ERROR: Setting 'width' in [window] is '0': no window can be 0 pixels wide, and the game "
                             "stops at start-up.\n"
                             "ERROR: Setting 'height' in [window] is '[oops': not a number. Using 800 instead.\n"
                             "ERROR: Failed to create window - GLFW\n" +
                                 kEmptyTextureGone);
}

} // namespace
