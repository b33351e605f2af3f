/*
 * Tests for how the game reads its settings. Table-driven cases pass INI text to readSettings or
 * readSettingsText, and files on disk to readSettingsFile. Each case captures stdout, then
 * compares the exact error lines and the resulting fields with what it expects. Other tests drive
 * fitSizesToLimit and fitSizesToMemory with a window size and either a driver limit or the
 * machine's memory, and check which sizes fall back to 800 x 800 and which figures the message
 * gives. Capture always starts just before the call under test, so only that call's output is
 * compared.
 */
#include "game/RenderTargets.h"
#include "game/Settings.h"

#include <INIReader.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// One row of the table: the INI text, the Settings it must yield, and the exact stdout it must
// print, which is empty when every value is usable.
struct SettingsCase {
    const char* name;
    const char* ini;
    // Compared field by field by expectSettings, so Settings needs no equality operator.
    Settings expected;
    const char* output;
};

// Builds a Settings with every field given, so each row states all six values it expects, not only
// the one it varies.
Settings with(int width, int height, const char* title, float fov, float nearPlane, float farPlane) {
    return Settings{width, height, title, fov, nearPlane, farPlane};
}

// A default-constructed Settings. The rows show its values as 800 x 800, the default title, fov
// 60, near 0.1 and far 80; every fallback in the expected messages names one of these.
const Settings defaults;

// Each bad value is replaced on its own and the others are kept, except in two cases. A size past
// 32767 resets width and height together. A near that is not below far resets both planes, and
// that pair check runs only after each plane has passed its own check: near=-1 with far=50 keeps
// far 50, while far=-80 fails the pair check with near 0.1.
const SettingsCase kCases[] = {
    {"empty_file", "", defaults, ""},
    {"every_value", "[window]\nwidth=640\nheight=360\ntitle=Roll\n[camera]\nfov=75\nnear=0.5\nfar=200\n",
     with(640, 360, "Roll", 75.0f, 0.5f, 200.0f), ""},
    // Sizes are decimal only: a leading 0 is no octal, and 0x no hexadecimal.
    {"leading_zeros_are_decimal", "[window]\nwidth=0640\nheight=000360\n", with(640, 360, "Tavix", 60, 0.1f, 80), ""},
    {"hexadecimal", "[window]\nwidth=0x280\nheight=360\n", with(800, 360, "Tavix", 60, 0.1f, 80),
     "ERROR: Setting 'width' in [window] is '0x280': not a whole number. Using 800 instead.\n"},
    // A value is taken only when all of it is the number.
    {"size_with_trailing_text", "[window]\nwidth=0640\nheight=360px\n", with(640, 800, "Tavix", 60, 0.1f, 80),
     "ERROR: Setting 'height' in [window] is '360px': not a whole number. Using 800 instead.\n"},
    {"size_written_as_a_real", "[window]\nwidth=1e309\nheight=240.5\n", defaults,
     "ERROR: Setting 'width' in [window] is '1e309': not a whole number. Using 800 instead.\n"
     "ERROR: Setting 'height' in [window] is '240.5': not a whole number. Using 800 instead.\n"},
    // A size the window system cannot hold falls back to the default size,
    // width and height both, as every size the game cannot open does.
    {"size_beyond_long", "[window]\nwidth=99999999999999999999999\nheight=600\n", defaults,
     "ERROR: Setting 'width' in [window] is '99999999999999999999999': it is larger than the window system holds "
     "(32767). Using 800 x 800 instead.\n"},
    {"width_past_the_window_system", "[window]\nwidth=65536\nheight=600\n", defaults,
     "ERROR: Setting 'width' in [window] is '65536': it is larger than the window system holds (32767). Using 800 x "
     "800 instead.\n"},
    {"both_past_the_window_system", "[window]\nwidth=100000\nheight=32768\n", defaults,
     "ERROR: Setting 'width' in [window] is '100000': it is larger than the window system holds (32767). Using 800 x "
     "800 instead.\n"
     "ERROR: Setting 'height' in [window] is '32768': it is larger than the window system holds (32767). Using 800 x "
     "800 instead.\n"},
    {"height_the_window_system_holds", "[window]\nwidth=320\nheight=32767\n", with(320, 32767, "Tavix", 60, 0.1f, 80),
     ""},
    {"real_with_trailing_text", "[camera]\nfov=75deg\nfar=120 m\n", defaults,
     "ERROR: Setting 'fov' in [camera] is '75deg': not a number. Using 60 instead.\n"
     "ERROR: Setting 'far' in [camera] is '120 m': not a number. Using 80 instead.\n"},
    {"real_beyond_double", "[camera]\nfar=1e309\n", defaults,
     "ERROR: Setting 'far' in [camera] is '1e309': out of range. Using 80 instead.\n"},
    {"zero_width_is_named_and_kept_for_the_window_gate", "[window]\nwidth=0\n", with(0, 800, "Tavix", 60, 0.1f, 80),
     "ERROR: Setting 'width' in [window] is '0': no window can be 0 pixels wide, and the game stops at start-up.\n"},
    {"zero_height_is_named_and_kept_for_the_window_gate", "[window]\nheight=00\n",
     with(800, 0, "Tavix", 60, 0.1f, 80),
     "ERROR: Setting 'height' in [window] is '00': no window can be 0 pixels tall, and the game stops at start-up.\n"},
    {"size_not_a_number", "[window]\nwidth=wide\n", defaults,
     "ERROR: Setting 'width' in [window] is 'wide': not a number. Using 800 instead.\n"},
    {"negative_height", "[window]\nheight=-600\n", defaults,
     "ERROR: Setting 'height' in [window] is '-600': it must not be negative. Using 800 instead.\n"},
    {"size_beyond_int", "[window]\nwidth=99999999999\n", defaults,
     "ERROR: Setting 'width' in [window] is '99999999999': it is larger than the window system holds (32767). Using "
     "800 x 800 instead.\n"},
    {"empty_title", "[window]\ntitle=\n", defaults, "ERROR: Setting 'title' in [window] is empty. Using 'Tavix' instead.\n"},
    {"blank_title", "[window]\ntitle=   \n", defaults,
     "ERROR: Setting 'title' in [window] is empty. Using 'Tavix' instead.\n"},
    // The window manager gets a title without control characters, in UTF-8.
    {"title_with_terminal_sequences", "[window]\ntitle=Tav\x1b[31mix\x1b]0;x\x07 \xFF\n",
     with(800, 800, "Tav\\x1b[31mix\\x1b]0;x\\x07 \\xff", 60, 0.1f, 80),
     "ERROR: Setting 'title' in [window] holds control characters or bytes that are not UTF-8; they are written as "
     "\\xNN: 'Tav\\x1b[31mix\\x1b]0;x\\x07 \\xff'.\n"},
    {"title_in_utf8", "[window]\ntitle=Tavix \xC3\xA9t\xC3\xA9\n",
     with(800, 800, "Tavix \xC3\xA9t\xC3\xA9", 60, 0.1f, 80), ""},
    // A size's value is shown as the console may show it.
    {"size_with_a_control_byte", "[window]\nwidth=64\x1b[0m\n", defaults,
     "ERROR: Setting 'width' in [window] is '64\\x1b[0m': not a whole number. Using 800 instead.\n"},
    {"fov_not_a_number", "[camera]\nfov=wide\n", defaults,
     "ERROR: Setting 'fov' in [camera] is 'wide': not a number. Using 60 instead.\n"},
    {"fov_nan", "[camera]\nfov=nan\n", defaults,
     "ERROR: Setting 'fov' in [camera] is 'nan': not a number. Using 60 instead.\n"},
    {"fov_zero", "[camera]\nfov=0\n", defaults,
     "ERROR: Setting 'fov' in [camera] is '0': it must lie between 0 and 180. Using 60 instead.\n"},
    {"fov_straight", "[camera]\nfov=180\n", defaults,
     "ERROR: Setting 'fov' in [camera] is '180': it must lie between 0 and 180. Using 60 instead.\n"},
    {"fov_negative", "[camera]\nfov=-30\n", defaults,
     "ERROR: Setting 'fov' in [camera] is '-30': it must lie between 0 and 180. Using 60 instead.\n"},
    {"fov_just_inside", "[camera]\nfov=179.5\n", with(800, 800, "Tavix", 179.5f, 0.1f, 80), ""},
    {"far_beyond_float", "[camera]\nfar=1e300\n", defaults,
     "ERROR: Setting 'far' in [camera] is '1e300': out of range. Using 80 instead.\n"},
    {"far_infinite", "[camera]\nfar=inf\n", defaults,
     "ERROR: Setting 'far' in [camera] is 'inf': out of range. Using 80 instead.\n"},
    // Positive, but too small for a float: not taken for 0.
    {"near_below_float", "[camera]\nnear=1e-50\n", defaults,
     "ERROR: Setting 'near' in [camera] is '1e-50': out of range. Using 0.1 instead.\n"},
    {"near_zero", "[camera]\nnear=0\n", defaults,
     "ERROR: Setting 'near' in [camera] is '0': it must be greater than 0. Using 0.1 instead.\n"},
    {"near_negative", "[camera]\nnear=-1\nfar=50\n", with(800, 800, "Tavix", 60, 0.1f, 50),
     "ERROR: Setting 'near' in [camera] is '-1': it must be greater than 0. Using 0.1 instead.\n"},
    {"near_equals_far", "[camera]\nnear=80\n", defaults,
     "ERROR: Settings 'near' and 'far' in [camera] are 80 and 80: near must be smaller than far. "
     "Using 0.1 and 80 instead.\n"},
    {"near_beyond_far", "[camera]\nnear=10\nfar=5\n", defaults,
     "ERROR: Settings 'near' and 'far' in [camera] are 10 and 5: near must be smaller than far. "
     "Using 0.1 and 80 instead.\n"},
    {"far_negative", "[camera]\nfar=-80\n", defaults,
     "ERROR: Settings 'near' and 'far' in [camera] are 0.1 and -80: near must be smaller than far. "
     "Using 0.1 and 80 instead.\n"},
    {"bad_values_do_not_hide_good_ones", "[window]\nwidth=abc\nheight=600\n[camera]\nfov=500\nfar=120\n",
     with(800, 600, "Tavix", 60, 0.1f, 120),
     "ERROR: Setting 'width' in [window] is 'abc': not a number. Using 800 instead.\n"
     "ERROR: Setting 'fov' in [camera] is '500': it must lie between 0 and 180. Using 60 instead.\n"},
};

// The case table is its parameter; the fixture holds no state of its own.
class SettingsRead : public testing::TestWithParam<SettingsCase> {};

// Compares the three camera values with EXPECT_FLOAT_EQ, so values such as 0.1f that are written
// as decimals but stored as binary floats still match within a few ULPs.
void expectSettings(const Settings& got, const Settings& expected) {
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
    EXPECT_EQ(got.title, expected.title);
    EXPECT_FLOAT_EQ(got.fov, expected.fov);
    EXPECT_FLOAT_EQ(got.nearPlane, expected.nearPlane);
    EXPECT_FLOAT_EQ(got.farPlane, expected.farPlane);
}

// Reads each case's INI text and checks two things: the stdout must match byte for byte, and every
// field must be as expected.
TEST_P(SettingsRead, UsableValuesAreKeptAndOthersNamedAndReplaced) {
    const SettingsCase& c = GetParam();
    // Copied into a std::string so the buffer form of INIReader gets a pointer and a length.
    const std::string ini = c.ini;
    const INIReader reader(ini.data(), ini.size());
    // Started after the reader is built, so only what readSettings prints is captured.
    CaptureStdout();
    const Settings settings = readSettings(reader);
    EXPECT_EQ(GetCapturedStdout(), c.output);
    expectSettings(settings, c.expected);
}

// Names each generated test after its case, so every name in kCases must be unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsRead, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SettingsCase>& test) { return std::string(test.param.name); });

// Asked before the window is made: a size past the driver's limit falls
// back to the default size, and so does one larger than the default when
// the limit could not be read.
TEST(SettingsLimit, SizesTheDriverCannotDrawFallBackToTheDefaultSize) {
    // One probe: the configured size, the limit passed in for the driver, and the expected output.
    // An empty output means the size must be kept.
    struct Row {
        int width;
        int height;
        int limit; // 0: could not be read
        const char* output;
    };
    // With limit 16384, a side of 16384 is kept and 16385 is refused. With limit 0, only a side
    // above the default 800 is refused: 640 x 801 names the height alone.
    const Row rows[] = {
        {20000, 16384, 16384,
         "ERROR: Setting 'width' in [window] is '20000': it is larger than this OpenGL can draw (16384). Using 800 x "
         "800 instead.\n"},
        {16385, 16385, 16384,
         "ERROR: Setting 'width' in [window] is '16385': it is larger than this OpenGL can draw (16384). Using 800 x "
         "800 instead.\n"
         "ERROR: Setting 'height' in [window] is '16385': it is larger than this OpenGL can draw (16384). Using 800 x "
         "800 instead.\n"},
        {16384, 16384, 16384, ""},
        {1920, 1080, 0,
         "ERROR: Setting 'width' in [window] is '1920': this OpenGL's limits could not be read. Using 800 x 800 "
         "instead.\n"
         "ERROR: Setting 'height' in [window] is '1080': this OpenGL's limits could not be read. Using 800 x 800 "
         "instead.\n"},
        {640, 801, 0,
         "ERROR: Setting 'height' in [window] is '801': this OpenGL's limits could not be read. Using 800 x 800 "
         "instead.\n"},
        {800, 800, 0, ""},
        {320, 240, -1, ""},
    };
    // A case passes only if the return value, the message and both sizes agree.
    for (const Row& row : rows) {
        Settings settings = with(row.width, row.height, "Tavix", 60, 0.1f, 80);
        CaptureStdout();
        // The return value is read as "the sizes were replaced": it must be true exactly when a
        // message is expected.
        const bool refused = *row.output != '\0';
        EXPECT_EQ(fitSizesToLimit(settings, row.limit), refused) << row.width << " x " << row.height;
        EXPECT_EQ(GetCapturedStdout(), row.output);
        EXPECT_EQ(settings.width, refused ? 800 : row.width);
        EXPECT_EQ(settings.height, refused ? 800 : row.height);
    }
}

// Byte units used to state machine memory in the budget rows.
constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

// One budget probe: a window size and the machine's total memory, where 0 means the memory is not
// known.
struct WindowOnMachine {
    int width;
    int height;
    std::uint64_t memory; // the machine's, in bytes
};

// Checked before the window is made, with the game's own estimate: every
// size a display has is kept on a machine of usual memory.
TEST(SettingsBudget, DisplaySizesAreKeptWhereTheMachineHoldsThem) {
    // Traced with the 160 MiB base and 96 bytes a pixel that the refusal messages below state. For
    // 7680 x 4320, the 33177600 pixels come to about 3198 MiB; that fits under half of 8 GiB (4096
    // MiB) but not under half of 4 GiB (2048 MiB). For 20621994 x 1, 1887.99994 MiB of pixels plus
    // the base stays just under 2048.
    const WindowOnMachine rows[] = {
        {1920, 1080, 16 * kGiB}, {2560, 1440, 16 * kGiB}, {2880, 1800, 16 * kGiB}, {3440, 1440, 16 * kGiB},
        {3840, 2160, 16 * kGiB}, {5120, 2880, 16 * kGiB}, {7680, 4320, 16 * kGiB}, {7680, 4320, 24 * kGiB},
        // About 3.1 GiB: within half of 8 GiB.
        {7680, 4320, 8 * kGiB},
        // The most pixels half of 4 GiB holds.
        {20621994, 1, 4 * kGiB},
        // Falling back would gain nothing.
        {800, 800, 256 * kMiB},
        // A size of 0 is left to the window gate.
        {0, 2147483647, 4 * kGiB},
        // The machine's memory not known: left to the driver's limits.
        {16384, 16384, 0},
    };
    // Each row must return false, print nothing, and leave both sizes exactly as given.
    for (const WindowOnMachine& row : rows) {
        Settings settings = with(row.width, row.height, "Tavix", 60, 0.1f, 80);
        CaptureStdout();
        // Passes the game's own base cost and per-pixel cost, so the rows follow any change to
        // those constants.
        EXPECT_FALSE(fitSizesToMemory(settings, kGameBaseBytes, kScreenTargetBytesPerPixel, row.memory))
            << row.width << " x " << row.height << " with " << row.memory << " bytes";
        EXPECT_EQ(GetCapturedStdout(), "") << row.width << " x " << row.height;
        EXPECT_EQ(settings.width, row.width);
        EXPECT_EQ(settings.height, row.height);
    }
}

// A size the machine cannot hold is named with the cost, the machine's
// memory and the share allowed, and both sizes fall back to the defaults.
TEST(SettingsBudget, ASizeTheMachineCannotHoldIsNamedWithItsFigures) {
    // Pairs a refused window with the middle of its message. The test adds the fixed start and end
    // around it.
    struct Refused {
        WindowOnMachine window;
        const char* figures; // from the cost to the share allowed
    };
    // Refusal figures. For 16384 x 16384, 268435456 pixels at 96 bytes is 24576 MiB, plus 160 MiB
    // gives 24736, which is over 12288. For 1920 x 1080, the result is 349.8 MiB, rounded to 350.
    // The last row needs about 4.4e20 bytes, more than a 64-bit count holds; the expected
    // 422212464672928 MiB equals 96 x (2^31-1)^2 / 2^20 + 160.
    const Refused rows[] = {
        {{16384, 16384, 24 * kGiB}, "about 24736 MiB (160 MiB and 96 bytes a pixel), more than half of this "
                                    "machine's 24576 MiB of memory (12288 MiB)"},
        {{7680, 4320, 4 * kGiB}, "about 3198 MiB (160 MiB and 96 bytes a pixel), more than half of this machine's "
                                 "4096 MiB of memory (2048 MiB)"},
        // One pixel more than half of 4 GiB holds.
        {{20621995, 1, 4 * kGiB}, "about 2048 MiB (160 MiB and 96 bytes a pixel), more than half of this machine's "
                                  "4096 MiB of memory (2048 MiB)"},
        // The base alone is more than the share.
        {{1920, 1080, 256 * kMiB}, "about 350 MiB (160 MiB and 96 bytes a pixel), more than half of this machine's "
                                   "256 MiB of memory (128 MiB)"},
        // The largest sizes do not overflow the estimate.
        {{2147483647, 2147483647, 24 * kGiB}, "about 422212464672928 MiB (160 MiB and 96 bytes a pixel), more than "
                                              "half of this machine's 24576 MiB of memory (12288 MiB)"},
    };
    // Every row must return true, print one message built from its sizes and figures, and reset
    // both sizes to 800.
    for (const Refused& row : rows) {
        const WindowOnMachine& window = row.window;
        Settings settings = with(window.width, window.height, "Tavix", 60, 0.1f, 80);
        CaptureStdout();
        EXPECT_TRUE(fitSizesToMemory(settings, kGameBaseBytes, kScreenTargetBytesPerPixel, window.memory));
        EXPECT_EQ(GetCapturedStdout(), "ERROR: Settings 'width' and 'height' in [window] are " +
                                           std::to_string(window.width) + " and " + std::to_string(window.height) +
                                           ": with such a window the game would take " + row.figures +
                                           ". Using 800 x 800 instead.\n");
        EXPECT_EQ(settings.width, 800);
        EXPECT_EQ(settings.height, 800);
    }
}

// The limit is the reader's own: a line of that many characters is read
// whole, one more and the reader cuts it.
TEST(SettingsLongLines, TheLimitIsWhereTheReaderCutsALine) {
    // Runs with both line endings, so a carriage return before the newline must not count toward
    // the limit.
    for (const char* ending : {"\n", "\r\n"}) {
        // A line of exactly kSettingsLineLimit characters: 6 for "title=" and the rest for the
        // value. The messages elsewhere put that limit at 199.
        const std::string fits = "title=" + std::string(kSettingsLineLimit - 6, 'x');
        const std::string longer = fits + "y";
        const std::string ini = "[window]\n" + fits + ending;
        const INIReader whole(ini.data(), ini.size());
        EXPECT_EQ(whole.Get("window", "title", ""), fits.substr(6)) << ending;
        const std::string cutIni = "[window]\n" + longer + ending;
        const INIReader cut(cutIni.data(), cutIni.size());
        // One character over the limit: the reader keeps the first kSettingsLineLimit characters
        // and drops the extra "y".
        EXPECT_EQ(cut.Get("window", "title", ""), fits.substr(6)) << ending;
    }
}

// Builds a string of exactly length characters that begins with start. length must be at least
// start.size(); for example, line("75.", 300) is "75." followed by 297 zeros.
std::string line(const std::string& start, std::size_t length, char fill = '0') {
    return start + std::string(length - start.size(), fill);
}

// Like SettingsCase, but with std::string fields, so the text can be built at run time and can
// hold zero bytes.
struct LongLineCase {
    const char* name;
    std::string ini;
    Settings expected;
    std::string output;
};

// 193 characters: the most a title can keep once "title=" takes 6 of the 199.
const std::string kTitleOf193 = "Tavix " + std::string(187, 'x');

// Lengths in the messages count the whole line without its ending: "width = " plus 5003 digits is
// 5011, and "title=" plus 193 plus 300 is 499. A title cut at 193 bytes that would split a
// two-byte character is cut at 192. When the same key comes back on a short line, the long one is
// only said to be passed over. When lines have no setting of their own to blame, they are counted
// together from the first one's number.
const LongLineCase kLongLines[] = {
    // Read as 0 by the reader, which stops the game at its window.
    {"width_of_five_thousand_zeros", "[window]\nwidth = " + std::string(5000, '0') + "640\nheight=240\n",
     with(800, 240, "Tavix", 60, 0.1f, 80),
     "ERROR: Setting 'width' in [window] is on a line of 5011 characters, more than the 199 the settings reader "
     "takes. Using 800 instead.\n"},
    {"camera_value", "[Camera]\nFOV=" + line("75.", 300) + "\nfar=90\n", with(800, 800, "Tavix", 60, 0.1f, 90),
     "ERROR: Setting 'fov' in [camera] is on a line of 304 characters, more than the 199 the settings reader "
     "takes. Using 60 instead.\n"},
    {"title_kept_cut", "[window]\ntitle=" + kTitleOf193 + std::string(300, 'y') + "\nwidth=640\n",
     with(640, 800, kTitleOf193.c_str(), 60, 0.1f, 80),
     "ERROR: Setting 'title' in [window] is on a line of 499 characters, more than the 199 the settings reader "
     "takes: the title is cut to its first 193 characters.\n"},
    // The cut does not split a character of two bytes.
    {"title_cut_between_characters", "[window]\ntitle=" + std::string(192, 'a') + "\xC3\xA9\xC3\xA9\n",
     with(800, 800, std::string(192, 'a').c_str(), 60, 0.1f, 80),
     "ERROR: Setting 'title' in [window] is on a line of 202 characters, more than the 199 the settings reader "
     "takes: the title is cut to its first 192 characters.\n"},
    {"line_at_the_limit_is_read_whole", "[window]\r\ntitle=" + line("T", 193, 't') + "\r\nheight=" +
     line("0", 192) + "\r\n", with(800, 0, line("T", 193, 't').c_str(), 60, 0.1f, 80),
     "ERROR: Setting 'height' in [window] is '" + line("0", 192) + "': no window can be 0 pixels tall, and the game "
     "stops at start-up.\n"},
    // The rest of the comment would have been read as a setting of its own.
    {"comment_that_hides_a_setting",
     "[window]\n; " + std::string(197, '-') + "width=1\n;" + std::string(400, '-') + "\nheight=240\n",
     with(800, 240, "Tavix", 60, 0.1f, 80),
     "ERROR: 2 lines of the settings, the first line 2, are longer than the 199 characters the settings reader "
     "takes; they are passed over.\n"},
    {"blank_line_says_nothing", "[window]\n" + std::string(400, ' ') + "\nwidth=640\n",
     with(640, 800, "Tavix", 60, 0.1f, 80), ""},
    {"setting_of_another_section", "[audio]\nwidth=" + std::string(300, '1') + "\n", defaults,
     "ERROR: Line 2 of the settings is longer than the 199 characters the settings reader takes; it is passed "
     "over.\n"},
    // Each setting is named once however many of its lines are too long.
    {"many_long_lines", "[window]\n" + [] {
         std::string lines;
         for (int i = 0; i < 1000; ++i) lines += "height=" + std::string(300, '9') + "\n";
         return lines;
     }() + "width=640\n",
     with(640, 800, "Tavix", 60, 0.1f, 80),
     "ERROR: Setting 'height' in [window] is on a line of 307 characters, more than the 199 the settings reader "
     "takes. Using 800 instead.\n"
     "ERROR: 999 lines of the settings, the first line 3, are longer than the 199 characters the settings reader "
     "takes; they are passed over.\n"},
    {"value_given_again_on_a_short_line", "[window]\nwidth=" + std::string(300, '1') + "\nwidth=640\n",
     with(640, 800, "Tavix", 60, 0.1f, 80),
     "ERROR: Setting 'width' in [window] is on a line of 306 characters, more than the 199 the settings reader "
     "takes; the line is passed over.\n"},
    // A value that ends within the limit is read; the comment after it is not.
    {"value_before_a_long_comment", "[window]\nwidth = 1024 ; " + std::string(300, 'c') + "\nheight=240\n",
     with(1024, 240, "Tavix", 60, 0.1f, 80), ""},
    {"title_before_a_long_comment", "[window]\r\ntitle = Roll on ;" + std::string(300, ';') + "\r\n",
     with(800, 800, "Roll on", 60, 0.1f, 80), ""},
    {"value_that_ends_past_the_limit", "[camera]\nfar = " + line("9", 194) + " ; far\n", defaults,
     "ERROR: Setting 'far' in [camera] is on a line of 206 characters, more than the 199 the settings reader "
     "takes. Using 80 instead.\n"},
    // Nothing of the title lies within the limit: the line is passed over.
    {"title_of_blanks_past_the_limit", "[window]\ntitle=" + std::string(300, ' ') + "x\n", defaults,
     "ERROR: Setting 'title' in [window] is on a line of 307 characters, more than the 199 the settings reader "
     "takes. Using 'Tavix' instead.\n"},
    // A long section line is passed over: its settings stay in the section above.
    {"long_section_line", "[camera]\n[" + std::string(300, 'w') + "]\nfov=75\n",
     with(800, 800, "Tavix", 75, 0.1f, 80),
     "ERROR: Line 2 of the settings is longer than the 199 characters the settings reader takes; it is passed "
     "over.\n"},
};

// Runs both the long-line and the zero-byte tables through readSettingsText, which takes the whole
// text rather than an INIReader.
class SettingsLongLine : public testing::TestWithParam<LongLineCase> {};

// Only readSettingsText's stdout is captured, and it must match exactly, together with all six
// fields.
TEST_P(SettingsLongLine, IsNamedAndHidesNothingElse) {
    const LongLineCase& c = GetParam();
    CaptureStdout();
    const Settings settings = readSettingsText(c.ini);
    EXPECT_EQ(GetCapturedStdout(), c.output);
    expectSettings(settings, c.expected);
}

// Names each test after its case, as with the first table.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsLongLine, testing::ValuesIn(kLongLines),
                         [](const testing::TestParamInfo<LongLineCase>& test) { return std::string(test.param.name); });

// The reader would stop at a zero byte: "6<NUL>40" would be 6, and nothing
// after it would be read.
const LongLineCase kZeroBytes[] = {
    {"in_a_size", std::string("[window]\nwidth=6\0" "40\nheight=240\n", 31), with(800, 240, "Tavix", 60, 0.1f, 80),
     "ERROR: The settings hold a zero byte; it is read as the text \\x00.\n"
     "ERROR: Setting 'width' in [window] is '6\\x0040': not a whole number. Using 800 instead.\n"},
    {"in_a_comment", std::string("; \0\0\n[window]\nwidth=640\n", 24), with(640, 800, "Tavix", 60, 0.1f, 80),
     "ERROR: The settings hold 2 zero bytes; each is read as the text \\x00.\n"},
};

// The zero-byte rows give their string lengths, 31 and 24, explicitly, because a std::string built
// from a bare literal would stop at the first zero byte. "6\0" "40" is split into two literals
// because "\040" would be read as a single octal escape.
INSTANTIATE_TEST_SUITE_P(ZeroBytes, SettingsLongLine, testing::ValuesIn(kZeroBytes),
                         [](const testing::TestParamInfo<LongLineCase>& test) { return std::string(test.param.name); });

} // namespace

namespace {

namespace fs = std::filesystem;

// One way the settings path can fail to be a readable file. make builds that state at the path
// before the read, and reason is the first message line expected.
struct SettingsFileCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason; // the line before "Failed to load"; null when there is none
};

// The file is not read: every setting keeps its default, and the game says why.
const SettingsFileCase kUnreadable[] = {
    {"missing", [](const fs::path&) {}, nullptr},
    {"directory", [](const fs::path& path) { fs::create_directory(path); }, "it is a directory, not a regular file"},
    {"fifo", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
     "it is a FIFO, not a regular file"},
    {"link_to_dev_zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
     "it is a device, not a regular file"},
    {"over_a_mebibyte",
     [](const fs::path& path) {
         // The stream is a temporary, so it is closed and flushed at the end of this statement,
         // before resize_file grows the file to one byte past 1 MiB.
         std::ofstream(path) << "[window]\nwidth=640\n";
         fs::resize_file(path, (1u << 20) + 1);
     },
     "it is larger than 1 MiB"},
};

// Parameterized by kUnreadable; the fixture holds no state of its own.
class SettingsFile : public testing::TestWithParam<SettingsFileCase> {};

// Each case gets its own fresh directory, so a leftover path from another case cannot change what
// the reader finds.
TEST_P(SettingsFile, UnreadableFileLeavesEveryDefault) {
    // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of this string.
    std::string pattern = (fs::temp_directory_path() / "tavix-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path path = dir / "settings.ini";
    GetParam().make(path);

    CaptureStdout();
    // The read must print the reason, if the case has one, and then the fixed "Failed to load"
    // line, and it must keep the default size and title.
    const Settings settings = readSettingsFile(path.string());
    std::string expected;
    if (GetParam().reason != nullptr) {
        expected = "ERROR: Could not read '" + path.string() + "': " + GetParam().reason + "\n";
    }
    expected += "ERROR: Failed to load '" + path.string() + "'. Using default values instead.\n";
    EXPECT_EQ(GetCapturedStdout(), expected);
    EXPECT_EQ(settings.width, defaults.width);
    EXPECT_EQ(settings.height, defaults.height);
    EXPECT_EQ(settings.title, defaults.title);
    // Removes the directory with whatever make placed in it; for a FIFO or a link, only the
    // directory entry is removed.
    fs::remove_all(dir);
}

// Names each test after its case, so "missing", "fifo" and the others name the file state under
// test.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsFile, testing::ValuesIn(kUnreadable),
                         [](const testing::TestParamInfo<SettingsFileCase>& test) {
                             return std::string(test.param.name);
                         });

} // namespace
