#include "support/DeepPath.h"
#include "support/ProgramRun.h"
#include "support/Sky.h"
#include "support/XWindow.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The real game with broken files and settings: it either starts, says what
// is wrong and plays through every level until its window is closed, or it
// stops at a start-up gate with "ERROR: " and exit code 1. Never a crash, a
// hang or a run on memory: the first frame comes within a few seconds of the
// window and the game stays well below the memory a bad file could make it
// take.

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tavixtest::ProgramRun;
using tavixtest::RunResult;
using tavixtest::TempAssets;
using tavixtest::readFile;
using tavixtest::XWindowProbe;

const std::string kSmallWindow = "[window]\nwidth=320\nheight=240\ntitle=Tavix bad input\n";
#if defined(__SANITIZE_ADDRESS__)
#define TAVIX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIX_ADDRESS_SANITIZER 1
#endif
#endif

// Generous bounds: a file that blocks or is read without end breaks them by
// far. Built with AddressSanitizer, the game starts several times slower.
#ifdef TAVIX_ADDRESS_SANITIZER
constexpr auto kFirstFrameWithin = 15s;
#else
constexpr auto kFirstFrameWithin = 5s;
#endif
constexpr std::uint64_t kMostResidentBytes = 400'000'000;
// A model file near the largest the game reads is itself held whole while it is read.
constexpr std::uint64_t kMostResidentBytesOfALargeModel = 600'000'000;
// No data file makes the console output grow past a few megabytes.
constexpr std::size_t kMostOutputBytes = 10'000'000;
// The control bytes a terminal acts on, all but the line end, the carriage
// return and the tab of the game's own lines.
const std::string kTerminalControls = [] {
    std::string bytes;
    for (int c = 0; c < 0x20; ++c) {
        if (c != '\n' && c != '\r' && c != '\t') {
            bytes += char(c);
        }
    }
    return bytes + '\x7f';
}();

// Built with AddressSanitizer, the game it starts is too, and the sanitizer
// keeps up to 256 MB of freed memory resident to catch late uses: with that
// much the game's own memory could not be judged. A small quarantine still
// catches them.
void keepTheSanitizerQuarantineSmall() {
#ifdef TAVIX_ADDRESS_SANITIZER
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string value = options != nullptr ? options : "";
    if (value.find("quarantine_size_mb") == std::string::npos) {
        value += (value.empty() ? "" : ":") + std::string("quarantine_size_mb=16");
        setenv("ASAN_OPTIONS", value.c_str(), 1);
    }
#endif
}

// Where a table of a TrueType font lies: {offset, length}, or {0, 0}.
std::pair<std::size_t, std::size_t> fontTable(const std::string& font, const char* tag) {
    const auto number = [&font](std::size_t at, int bytes) {
        std::size_t n = 0;
        for (int i = 0; i < bytes; ++i) n = n << 8 | static_cast<unsigned char>(font.at(at + std::size_t(i)));
        return n;
    };
    const std::size_t tables = number(4, 2);
    for (std::size_t entry = 12; entry < 12 + 16 * tables; entry += 16) {
        if (font.compare(entry, 4, tag) == 0) return {number(entry + 8, 4), number(entry + 12, 4)};
    }
    return {0, 0};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Bytes that are no file format at all, the same in every run.
std::string garbage(std::size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 12345u;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

// A DDS header that promises a 4096 x 4096 DXT5 image, followed by 64 bytes.
std::string truncatedDds() {
    std::string bytes(128 + 64, '\0');
    const auto put = [&](std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    bytes.replace(0, 4, "DDS ");
    put(4, 124);
    put(12, 4096);
    put(16, 4096);
    put(20, 4096u * 4096u);
    bytes.replace(84, 4, "DXT5");
    return bytes;
}

// The header of a sound DXT1 image of width x height, whose bytes follow it.
std::string dxt1Header(std::uint32_t width, std::uint32_t height) {
    std::string bytes(128, '\0');
    const auto put = [&](std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    bytes.replace(0, 4, "DDS ");
    put(4, 124);
    put(12, height);
    put(16, width);
    put(20, ((width + 3) / 4) * ((height + 3) / 4) * 8);
    bytes.replace(84, 4, "DXT1");
    return bytes;
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    all.reserve(text.size() * std::size_t(times));
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// The number of "v" lines of an OBJ text: new corners are numbered after them.
int positionCount(const std::string& obj) {
    std::istringstream lines(obj);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.rfind("v ", 0) == 0;
    }
    return count;
}

// Appends to a model in the copy of assets/ (with a small window): the text
// made for it from the number of its positions.
std::function<void(const TempAssets&)> extendModel(const std::string& file, std::function<std::string(int)> extra) {
    return [file, extra](const TempAssets& a) {
        a.writeSettings(kSmallWindow);
        const fs::path path = a.assets() / file;
        const std::string obj = readFile(path);
        writeFile(path, obj + extra(positionCount(obj) + 1));
    };
}

// One face of `corners` corners round the model's top: a star whose every
// other corner turns back.
std::string starFace(int firstPosition, int corners) {
    std::ostringstream obj;
    obj.precision(7);
    for (int k = 0; k < corners; ++k) {
        const double angle = 6.283185307179586 * k / corners;
        const double radius = k % 2 ? 1.2 : 1.4;
        obj << "v " << radius * std::cos(angle) << " 1.5 " << -radius * std::sin(angle) << "\n";
    }
    obj << "f";
    for (int k = 0; k < corners; ++k) {
        obj << ' ' << firstPosition + k;
    }
    obj << "\n";
    return obj.str();
}

// At least `triangles` triangles, none like another, as 64-corner faces:
// each face gives 62 triangles from 64 corners, the fewest bytes per
// triangle that a model can take.
std::string manyTriangles(int firstPosition, long triangles) {
    const int corners = 64;
    const long faces = (triangles + corners - 3) / (corners - 2);
    std::string obj;
    obj.reserve(std::size_t(faces) * corners * 30);
    char line[64];
    for (long f = 0; f < faces; ++f) {
        const double x = 0.01 * double(f % 200) - 1.0, z = 0.01 * double(f / 200) - 1.0;
        for (int k = 0; k < corners; ++k) {
            const double angle = 6.283185307179586 * k / corners;
            std::snprintf(line, sizeof line, "v %.5f 1.6 %.5f\n", x + 0.004 * std::cos(angle),
                          z - 0.004 * std::sin(angle));
            obj += line;
        }
    }
    for (long f = 0; f < faces; ++f) {
        obj += 'f';
        for (int k = 0; k < corners; ++k) {
            obj += ' ' + std::to_string(firstPosition + f * corners + k);
        }
        obj += '\n';
    }
    return obj;
}

// One flat round face of `corners` corners above the course, written with
// seven decimals as a tool writes it: rounding puts many neighbouring
// corners on one line.
std::string roundFace(int firstPosition, int corners) {
    std::string obj;
    obj.reserve(std::size_t(corners) * 40);
    char line[64];
    for (int k = 0; k < corners; ++k) {
        const double angle = 6.283185307179586 * k / corners;
        std::snprintf(line, sizeof line, "v %.7f 1.5 %.7f\n", std::cos(angle), -std::sin(angle));
        obj += line;
    }
    obj += 'f';
    for (int k = 0; k < corners; ++k) {
        obj += ' ' + std::to_string(firstPosition + k);
    }
    obj += '\n';
    return obj;
}

enum class Outcome {
    Plays,            // starts, runs a second, ends when its window is closed
    PlaysEveryLevel,  // the same, switching through every level on the way
    StopsAtGate,      // "ERROR: " and exit code 1 before any window
};

struct BadInputCase {
    std::string name;
    std::function<void(const TempAssets&)> spoil;
    Outcome outcome;
    std::vector<std::string> messages; // each must appear in the output or the error output
    std::string title = "Tavix bad input";
    int width = 320;
    int height = 240;
    std::uint64_t mostResidentBytes = kMostResidentBytes;
    std::chrono::seconds firstFrameWithin = kFirstFrameWithin;
    std::vector<std::string> absent = {}; // none may appear in the output or the error output
};

void PrintTo(const BadInputCase& c, std::ostream* out) { *out << c.name; }

std::vector<BadInputCase> cases() {
    const auto withSettings = [](const std::string& text) {
        return [text](const TempAssets& a) { a.writeSettings(text); };
    };
    const auto spoilFile = [](const std::string& file, std::function<std::string()> bytes) {
        return [file, bytes](const TempAssets& a) {
            a.writeSettings(kSmallWindow);
            if (bytes) {
                writeFile(a.assets() / file, bytes());
            } else {
                fs::remove(a.assets() / file);
            }
        };
    };
    // Puts something else in the file's place: a directory, a FIFO, a link.
    const auto replaceFile = [](const std::string& file, std::function<void(const fs::path&)> make) {
        return [file, make](const TempAssets& a) {
            a.writeSettings(kSmallWindow);
            fs::remove(a.assets() / file);
            make(a.assets() / file);
        };
    };
    const auto directory = [](const fs::path& path) { fs::create_directory(path); };
    const auto fifo = [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path; };
    const auto devZero = [](const fs::path& path) { fs::create_symlink("/dev/zero", path); };
    // A DDS header, then nothing but a hole up to the size: no room taken on disk.
    const auto sparseDds = [](std::uintmax_t size) {
        return [size](const fs::path& path) {
            writeFile(path, truncatedDds());
            fs::resize_file(path, size);
        };
    };
    const std::function<std::string()> missing;
    const auto junk = [](std::size_t size) { return [size] { return garbage(size); }; };
    const std::string settingsGone = "ERROR: Failed to load 'assets/settings.ini'. Using default values instead.\n";
    const auto withinLimits = [](std::chrono::seconds firstFrame, std::uint64_t bytes, BadInputCase c) {
        c.firstFrameWithin = firstFrame;
        c.mostResidentBytes = bytes;
        return c;
    };

    return {
        {"EmptySettings", withSettings(""), Outcome::Plays, {}, "Tavix", 800, 800},
        // Lines that are not settings are passed over without a word; the
        // defaults stand.
        {"GarbageSettings", withSettings(garbage(2000)), Outcome::Plays, {}, "Tavix", 800, 800},
        {"SizesThatAreNotNumbers",
         withSettings("[window]\nwidth=wide\nheight=240\ntitle=Tavix bad input\n"),
         Outcome::Plays,
         {"ERROR: Setting 'width' in [window] is 'wide': not a number. Using 800 instead.\n"},
         "Tavix bad input",
         800,
         240},
        {"NegativeSizes",
         withSettings("[window]\nwidth=-320\nheight=-1\ntitle=Tavix bad input\n"),
         Outcome::Plays,
         {"ERROR: Setting 'width' in [window] is '-320': it must not be negative. Using 800 instead.\n",
          "ERROR: Setting 'height' in [window] is '-1': it must not be negative. Using 800 instead.\n"},
         "Tavix bad input",
         800,
         800},
        // Asked of the driver before the window is made: no window of that
        // size is made, not even for a moment.
        {"WidthBeyondTheDriver",
         withSettings("[window]\nwidth=20000\nheight=200\ntitle=Tavix bad input\n"),
         Outcome::Plays,
         {"ERROR: Setting 'width' in [window] is '20000': it is larger than this OpenGL can draw (",
          "). Using 800 x 800 instead.\n"},
         "Tavix bad input",
         800,
         800},
        {"EmptyTitle",
         withSettings("[window]\nwidth=320\nheight=240\ntitle=\n"),
         Outcome::Plays,
         {"ERROR: Setting 'title' in [window] is empty. Using 'Tavix' instead.\n"},
         "Tavix"},
        {"FieldOfViewOutOfRange",
         withSettings(kSmallWindow + "[camera]\nfov=180\n"),
         Outcome::Plays,
         {"ERROR: Setting 'fov' in [camera] is '180': it must lie between 0 and 180. Using 60 instead.\n"}},
        {"CameraValuesThatAreNotNumbers",
         withSettings(kSmallWindow + "[camera]\nfov=wide\nnear=close\nfar=inf\n"),
         Outcome::Plays,
         {"ERROR: Setting 'fov' in [camera] is 'wide': not a number. Using 60 instead.\n",
          "ERROR: Setting 'near' in [camera] is 'close': not a number. Using 0.1 instead.\n",
          "ERROR: Setting 'far' in [camera] is 'inf': out of range. Using 80 instead.\n"}},
        {"NearPlaneBehindTheEye",
         withSettings(kSmallWindow + "[camera]\nnear=-0.5\n"),
         Outcome::Plays,
         {"ERROR: Setting 'near' in [camera] is '-0.5': it must be greater than 0. Using 0.1 instead.\n"}},
        {"NearPlaneBeyondTheFarPlane",
         withSettings(kSmallWindow + "[camera]\nnear=90\nfar=80\n"),
         Outcome::Plays,
         {"ERROR: Settings 'near' and 'far' in [camera] are 90 and 80: near must be smaller than far. Using 0.1 "
          "and 80 instead.\n"}},
        {"ZeroWidthStopsAtTheWindowGate",
         withSettings("[window]\nwidth=0\nheight=-5\n"),
         Outcome::StopsAtGate,
         {"ERROR: Setting 'height' in [window] is '-5': it must not be negative. Using 800 instead.\n",
          "ERROR: Failed to create window - GLFW\n"}},
        {"MissingShader",
         spoilFile("shaders/phong_vert.glsl", missing),
         Outcome::PlaysEveryLevel,
         {"Error while reading file", "[Shader] Could not compile 'assets/shaders/phong_vert.glsl'\n"}},
        {"ShaderThatDoesNotCompile",
         spoilFile("shaders/blur_frag.glsl", [] { return std::string("#version 430 core\nvoid main() { oops }\n"); }),
         Outcome::PlaysEveryLevel,
         {"[Shader] Could not compile 'assets/shaders/blur_frag.glsl'\n",
          "OpenGL Error: the line above came 10 times; further repeats are not shown\n"}},
        // The driver repeats a line "#error" with its bytes in the compile log.
        {"ShaderWithTerminalSequencesInItsLog",
         spoilFile("shaders/blur_frag.glsl",
                   [] { return std::string("#version 430 core\n#error \x1b]0;x\x07\x1b[31m\nvoid main() {}\n"); }),
         Outcome::PlaysEveryLevel,
         {"#error \\x1b]0;x\\x07\\x1b[31m", "[Shader] Could not compile 'assets/shaders/blur_frag.glsl'\n"}},
        {"MissingBallModel",
         spoilFile("objects/ball.obj", missing),
         Outcome::PlaysEveryLevel,
         {"[Mesh] Could not load model 'assets/objects/ball.obj': missing file or no faces; it draws nothing\n"}},
        {"GarbageObstacleModel",
         spoilFile("objects/test.obj", junk(5000)),
         Outcome::PlaysEveryLevel,
         {"[Mesh] Could not load model 'assets/objects/test.obj': missing file or no faces; it draws nothing\n"}},
        {"MissingMaterialLibrary",
         spoilFile("objects/ball.mtl", missing),
         Outcome::PlaysEveryLevel,
         {"[OBJ] Could not read material library 'assets/objects/ball.mtl': it is missing; the model keeps default "
          "materials\n"}},
        {"GarbageMaterialLibrary",
         spoilFile("objects/ball.mtl", junk(3000)),
         Outcome::PlaysEveryLevel,
         {"[OBJ] No material 'ball' for 'assets/objects/ball.obj': the mesh keeps the default material\n"}},
        {"MissingTexture",
         spoilFile("textures/ball_texture.dds", missing),
         Outcome::PlaysEveryLevel,
         {"[Texture] Could not load texture 'assets/textures/ball_texture.dds': "}},
        {"TruncatedTexture",
         spoilFile("textures/ball_texture.dds", truncatedDds),
         Outcome::PlaysEveryLevel,
         {"[Texture] Could not load texture 'assets/textures/ball_texture.dds': "}},
        {"GarbageTexture",
         spoilFile("textures/ball_texture.dds", junk(4000)),
         Outcome::PlaysEveryLevel,
         {"[Texture] Could not load texture 'assets/textures/ball_texture.dds': "}},
        {"MissingFont",
         spoilFile("fonts/robo.ttf", missing),
         Outcome::PlaysEveryLevel,
         {"ERROR::FREETYPE: Failed to load fonst\n"}},
        {"GarbageFont", spoilFile("fonts/robo.ttf", junk(6000)), Outcome::PlaysEveryLevel,
         {"[Font] Could not load 'assets/fonts/robo.ttf' (6000 bytes): unknown file format (FreeType error 0x02)\n"
          "ERROR::FREETYPE: Failed to load fonst\n"}},
        // Started from the wrong folder: every file is named as it is missed.
        {"NoAssetsFolder",
         [](const TempAssets& a) { fs::remove_all(a.assets()); },
         Outcome::PlaysEveryLevel,
         {settingsGone, "[Shader] Could not compile 'assets/shaders/phong_vert.glsl'\n",
          "[Mesh] Could not load model 'assets/objects/ball.obj'",
          "[Texture] Could not load texture 'assets/textures/ball_texture.dds'",
          "ERROR::FREETYPE: Failed to load fonst\n"},
         "Tavix",
         800,
         800},
        // Files that are not regular files, or far too large, are named and
        // refused without waiting on them or reading them whole.
        {"ModelThatIsADirectory",
         replaceFile("objects/ball.obj", directory),
         Outcome::PlaysEveryLevel,
         {"[Mesh] Could not load model 'assets/objects/ball.obj': it is a directory, not a regular file; it draws "
          "nothing\n"}},
        {"MaterialLibraryThatIsADirectory",
         replaceFile("objects/ball.mtl", directory),
         Outcome::PlaysEveryLevel,
         {"[OBJ] Could not read material library 'assets/objects/ball.mtl': it is a directory, not a regular file; "
          "the model keeps default materials\n"}},
        {"MaterialLibraryLinkedToDevZero",
         replaceFile("objects/ball.mtl", devZero),
         Outcome::PlaysEveryLevel,
         {"[OBJ] Could not read material library 'assets/objects/ball.mtl': it is a device, not a regular file; "
          "the model keeps default materials\n"}},
        {"SettingsThatAreAFifo",
         replaceFile("settings.ini", fifo),
         Outcome::Plays,
         {"ERROR: Could not read 'assets/settings.ini': it is a FIFO, not a regular file\n" + settingsGone},
         "Tavix",
         800,
         800},
        {"ShaderThatIsAFifo",
         replaceFile("shaders/shadow_simple_frag.glsl", fifo),
         Outcome::PlaysEveryLevel,
         {"Error while reading file 'assets/shaders/shadow_simple_frag.glsl': it is a FIFO, not a regular file\n"}},
        {"ModelThatIsAFifo",
         replaceFile("objects/ball.obj", fifo),
         Outcome::PlaysEveryLevel,
         {"[Mesh] Could not load model 'assets/objects/ball.obj': it is a FIFO, not a regular file; it draws "
          "nothing\n"}},
        {"TextureThatIsAFifo",
         replaceFile("textures/ball_texture.dds", fifo),
         Outcome::PlaysEveryLevel,
         {"[Texture] Could not load texture 'assets/textures/ball_texture.dds': it is a FIFO, not a regular file\n"}},
        {"FontThatIsAFifo",
         replaceFile("fonts/robo.ttf", fifo),
         Outcome::PlaysEveryLevel,
         {"[Font] Could not read 'assets/fonts/robo.ttf': it is a FIFO, not a regular file\n"
          "ERROR::FREETYPE: Failed to load fonst\n"}},
        {"TextureOf30Gigabytes",
         replaceFile("textures/ball_texture.dds", sparseDds(std::uintmax_t(30) << 30)),
         Outcome::PlaysEveryLevel,
         {"[Texture] Could not load texture 'assets/textures/ball_texture.dds': it is larger than 256 MiB\n"}},
        {"TextureOf2Gigabytes",
         replaceFile("textures/ball_texture.dds", sparseDds(std::uintmax_t(2) << 30)),
         Outcome::PlaysEveryLevel,
         {"[Texture] Could not load texture 'assets/textures/ball_texture.dds': it is larger than 256 MiB\n"}},
        {"WidthWrittenAsAReal",
         withSettings("[window]\nwidth = 1e309\nheight = 240\ntitle = Tavix bad input\n"),
         Outcome::Plays,
         {"ERROR: Setting 'width' in [window] is '1e309': not a whole number. Using 800 instead.\n"},
         "Tavix bad input",
         800,
         240},
        {"SettingsThatAreADirectory",
         replaceFile("settings.ini", directory),
         Outcome::Plays,
         {"ERROR: Could not read 'assets/settings.ini': it is a directory, not a regular file\n" + settingsGone},
         "Tavix",
         800,
         800},
        // The obstacle model is cooked for the physics in level 1. Bullet's
        // tree keeps 21 bits of a triangle's number, and a model is held to
        // the same 2,097,152 triangles: one more and the model is refused as
        // it is read. Reading the 66 MB takes a few seconds, hence the wider
        // limits of this row.
        withinLimits(15s, 700'000'000,
                     {"CookedModelBeyondWhatThePhysicsCanHold",
                      extendModel("objects/test.obj", [](int first) { return manyTriangles(first, 2097153); }),
                      Outcome::Plays,
                      {"[Mesh] Could not load model 'assets/objects/test.obj': it has more than 2097152 triangles; "
                       "it draws nothing\n"}}),
        withinLimits(kFirstFrameWithin, kMostResidentBytes,
                     {"FaceOfFortyThousandCorners",
                      extendModel("objects/test.obj", [](int first) { return starFace(first, 40000); }),
                      Outcome::Plays,
                      {}}),
        withinLimits(kFirstFrameWithin, kMostResidentBytes,
                     {"CookedModelFullOfTrianglesWithoutArea",
                      extendModel("objects/test.obj", [](int) { return repeated("f 1 1 1\n", 200000); }),
                      Outcome::Plays,
                      {}}),
        // A model costs what it draws: faces without area are left out as
        // they are read, and a model or material library beyond what one
        // mesh can sensibly hold is refused with its count, reading no
        // further. The 256 MiB forms of the first and the third row stay
        // within these limits as well; they are left out to keep the run short.
        withinLimits(kFirstFrameWithin, kMostResidentBytesOfALargeModel,
                     {"ModelOfFourMillionFacesWithoutArea",
                      extendModel("objects/test.obj", [](int) { return repeated("f 1 1 1\n", 4000000); }),
                      Outcome::Plays,
                      {}}),
        withinLimits(kFirstFrameWithin, kMostResidentBytesOfALargeModel,
                     {"ModelOfThreeMillionTriangles",
                      extendModel("objects/test.obj", [](int) { return repeated("f 1 2 3\n", 3000000); }),
                      Outcome::Plays,
                      {"[Mesh] Could not load model 'assets/objects/test.obj': it has more than 2097152 triangles; "
                       "it draws nothing\n"}}),
        withinLimits(kFirstFrameWithin, kMostResidentBytesOfALargeModel,
                     {"MaterialLibraryOfAMillionMaterials",
                      spoilFile("objects/ball.mtl", [] { return repeated("newmtl a\n", 1000000); }),
                      Outcome::Plays,
                      {"[OBJ] Could not read material library 'assets/objects/ball.mtl': it has more than 65536 "
                       "materials; the model keeps default materials\n"}}),
        // The progress line repeats the material's name every 1000 lines:
        // the name is kept cut to 256 bytes, said once, and shown whole.
        withinLimits(kFirstFrameWithin, kMostResidentBytesOfALargeModel,
                     {"MaterialNameOfFiftyMegabytes",
                      extendModel("objects/test.obj",
                                  [](int) {
                                      return "usemtl " + std::string(50'000'000, 'n') + "\n" +
                                             repeated("v 0 0 0\n", 20000);
                                  }),
                      Outcome::Plays,
                      {"[OBJ] No material '" + std::string(256, 'n') +
                           "' for 'assets/objects/test.obj': the mesh keeps the default material\n",
                       "[OBJ] Warning: 1 name in 'assets/objects/test.obj' is longer than 256 bytes and kept cut to "
                       "them (first at line ",
                       ", of 50000000 bytes)\n"}}),
        // A library is looked at once a model, also when it was refused.
        withinLimits(kFirstFrameWithin, kMostResidentBytes,
                     {"LibraryOfTooManyMaterialsNamed5000Times",
                      [](const TempAssets& a) {
                          writeFile(a.assets() / "objects/ball.mtl", repeated("newmtl a\n", 65537));
                          extendModel("objects/ball.obj", [](int) { return repeated("mtllib ball.mtl\n", 5000); })(a);
                      },
                      Outcome::Plays,
                      {"[OBJ] Could not read material library 'assets/objects/ball.mtl': it has more than 65536 "
                       "materials; the model keeps default materials\n"}}),
        // Once a model has all the materials it may, a missing library is
        // still called missing.
        {"MissingLibraryOfAModelFullOfMaterials",
         [](const TempAssets& a) {
             writeFile(a.assets() / "objects/ball.mtl", repeated("newmtl a\n", 65536));
             extendModel("objects/ball.obj", [](int) { return std::string("mtllib nothing.mtl\n"); })(a);
         },
         Outcome::Plays,
         {"[OBJ] Could not read material library 'assets/objects/nothing.mtl': it is missing; the model keeps "
          "default materials\n"}},
        // Repeated neighbouring corners are one corner: the face is a triangle.
        withinLimits(kFirstFrameWithin, kMostResidentBytes,
                     {"FaceOfEightMillionRepeatedCorners",
                      extendModel("objects/test.obj", [](int) { return "f 1 2 3" + repeated(" 1", 8000000) + "\n"; }),
                      Outcome::Plays,
                      {}}),
        withinLimits(kFirstFrameWithin, kMostResidentBytesOfALargeModel,
                     {"RoundFaceOf2097155Corners",
                      extendModel("objects/test.obj", [](int first) { return roundFace(first, 2097155); }),
                      Outcome::Plays,
                      {"of 'assets/objects/test.obj' has 2097155 corners, more than the 65536 a face may have: it is "
                       "left out\n"}}),
        withinLimits(kFirstFrameWithin, kMostResidentBytesOfALargeModel,
                     {"RoundFaceOf2000000Corners",
                      extendModel("objects/test.obj", [](int first) { return roundFace(first, 2000000); }),
                      Outcome::Plays,
                      {"of 'assets/objects/test.obj' has 2000000 corners, more than the 65536 a face may have: it is "
                       "left out\n"}}),
        withinLimits(kFirstFrameWithin, kMostResidentBytes,
                     {"RoundFaceOf60000Corners",
                      extendModel("objects/test.obj", [](int first) { return roundFace(first, 60000); }),
                      Outcome::Plays,
                      {}}),
        // Files named in a model are read only inside assets/.
        {"MaterialLibraryByAbsolutePath",
         [](const TempAssets& a) {
             writeFile(a.dir() / "outside.mtl", "newmtl ball\n");
             extendModel("objects/ball.obj", [&a](int) { return "mtllib " + (a.dir() / "outside.mtl").string() + "\n"; })(a);
         },
         Outcome::Plays,
         {"[OBJ] Could not read material library '/", "/outside.mtl': it is an absolute path, and only files inside "
          "'assets' are read; the model keeps default materials\n"}},
        {"MaterialLibraryOutsideTheAssets",
         [](const TempAssets& a) {
             fs::create_directories(a.dir() / "outside");
             writeFile(a.dir() / "outside/x.mtl", "newmtl ball\n");
             extendModel("objects/ball.obj", [](int) { return std::string("mtllib ../../outside/x.mtl\n"); })(a);
         },
         Outcome::Plays,
         {"[OBJ] Could not read material library 'assets/objects/../../outside/x.mtl': it lies outside 'assets'; "
          "the model keeps default materials\n"}},
    };
}

// Waits for the window, lets the game run (switching through the five
// levels and the closing scene with the RIGHT arrow when asked to), checks
// the window's size and closes it.
RunResult playUntilClosed(const TempAssets& assets, const BadInputCase& c) {
    ProgramRun run(tavixtest::tavixBinary(), assets.dir());
    XWindowProbe probe;
    EXPECT_TRUE(probe.connected()) << "no X display";
    if (!probe.waitForWindow(c.title, run.pid(), 30s)) {
        ADD_FAILURE() << "no window titled '" << c.title << "'";
        return run.wait(30s);
    }
    // Every file of level 1 is read between the window and its first frame.
    EXPECT_TRUE(probe.waitForPixel(2, 2, tavixtest::showsTheSky, c.firstFrameWithin))
        << "no frame within " << c.firstFrameWithin.count() << " s of the window; the corner is "
        << testing::PrintToString(probe.pixel(2, 2).value_or(std::array<int, 3>{-1, -1, -1}));
    if (c.outcome == Outcome::PlaysEveryLevel) {
        // Held for several frames: a press and its release within one frame
        // go unseen. On a machine so busy that frames take longer, some
        // levels are skipped; the messages checked come from level 1.
        for (int level = 2; level <= 6; ++level) {
            probe.pressKey("Right", 800ms);
            std::this_thread::sleep_for(300ms);
        }
    } else {
        std::this_thread::sleep_for(1s);
    }
    // Read again: the window keeps the size it opened at.
    EXPECT_TRUE(probe.waitForWindow(c.title, run.pid(), 5s));
    EXPECT_EQ(probe.width(), c.width);
    EXPECT_EQ(probe.height(), c.height);
    EXPECT_TRUE(run.running()) << "the game ended before its window was closed";
    EXPECT_LT(run.peakResidentBytes(), c.mostResidentBytes);
    probe.requestClose();
    return run.wait(60s);
}

class BadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, SaysWhatIsWrongAndNeverCrashesOrHangs) {
    const BadInputCase& c = GetParam();
    keepTheSanitizerQuarantineSmall();
    TempAssets assets;
    c.spoil(assets);

    const RunResult result =
        c.outcome == Outcome::StopsAtGate ? tavixtest::runTavix(assets, 30s) : playUntilClosed(assets, c);

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.outcome == Outcome::StopsAtGate ? 1 : 0) << result.output << result.errors;
    EXPECT_EQ(result.output.rfind("Set shaders \n", 0), 0u) << result.output;
    for (const std::string& message : c.messages) {
        EXPECT_TRUE(result.output.find(message) != std::string::npos || result.errors.find(message) != std::string::npos)
            << "missing: " << message << "\n" << result.output << result.errors;
    }
    for (const std::string& message : c.absent) {
        EXPECT_TRUE(result.output.find(message) == std::string::npos && result.errors.find(message) == std::string::npos)
            << "not wanted: " << message << "\n" << result.output << result.errors;
    }
    // A data file cannot steer the player's terminal: the game writes no
    // control byte but line ends and tabs.
    EXPECT_EQ(result.output.find_first_of(kTerminalControls), std::string::npos) << result.output;
    EXPECT_EQ(result.errors.find("Sanitizer"), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find("runtime error"), std::string::npos) << result.errors;
    EXPECT_LT(result.output.size() + result.errors.size(), kMostOutputBytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<BadInputCase>& test) { return test.param.name; });

// The font spoiled in the ways a copy or a tool spoils it, and settings the
// window cannot be made of: each is named, and the game plays on.
std::vector<BadInputCase> fontAndWindowCases() {
    const auto withSettings = [](const std::string& text) {
        return [text](const TempAssets& a) { a.writeSettings(text); };
    };
    const auto spoilFont = [](std::function<std::string(std::string)> spoil) {
        return [spoil](const TempAssets& a) {
            a.writeSettings(kSmallWindow);
            const fs::path path = a.assets() / "fonts/robo.ttf";
            writeFile(path, spoil(readFile(path)));
        };
    };
    const auto cutAt = [](std::size_t size) { return [size](std::string font) { return font.substr(0, size); }; };
    // The glyph location table (long offsets in the game's font) rewritten.
    const auto rewriteLoca = [](std::function<std::uint32_t(std::size_t)> value) {
        return [value](std::string font) {
            const auto [at, length] = fontTable(font, "loca");
            for (std::size_t i = 0; i + 4 <= length; i += 4) {
                for (std::size_t b = 0; b < 4; ++b) font.at(at + i + b) = char(value(i / 4) >> (24 - 8 * b));
            }
            return font;
        };
    };
    // The font's header claiming other units per em than its outlines are drawn in.
    const auto withUnitsPerEm = [](unsigned unitsPerEm) {
        return [unitsPerEm](std::string font) {
            const std::size_t at = fontTable(font, "head").first + 18;
            font.at(at) = char(unitsPerEm >> 8);
            font.at(at + 1) = char(unitsPerEm & 0xFF);
            return font;
        };
    };
    // The ball's texture as a DXT1 image of width x height: a header, then a
    // hole that takes no room on disk.
    const auto ballTextureOf = [](std::uint32_t width, std::uint32_t height) {
        return [width, height](const TempAssets& a) {
            a.writeSettings(kSmallWindow);
            const fs::path path = a.assets() / "textures/ball_texture.dds";
            writeFile(path, dxt1Header(width, height));
            fs::resize_file(path, 128 + std::uintmax_t((width + 3) / 4) * ((height + 3) / 4) * 8);
        };
    };
    const auto tooManyPixels = [](const std::string& size) {
        return "[Texture] Could not load texture 'assets/textures/ball_texture.dds': it is " + size +
               " pixels, more than the 16777216 (4096 x 4096) a texture may have\n";
    };
    // A square window the game refuses on this machine, with the cost it
    // estimates: half of the machine's memory is what it allows.
    const auto tooLarge = [](int side, int mebibytes) {
        const double memory = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGE_SIZE)) / double(1 << 20);
        const std::string size = std::to_string(side);
        return "ERROR: Settings 'width' and 'height' in [window] are " + size + " and " + size +
               ": with such a window the game would take about " + std::to_string(mebibytes) +
               " MiB (160 MiB and 96 bytes a pixel), more than half of this machine's " +
               std::to_string(std::llround(memory)) + " MiB of memory (" + std::to_string(std::llround(memory / 2)) +
               " MiB). Using 800 x 800 instead.\n";
    };
    const std::string font = "'assets/fonts/robo.ttf'";
    const std::string cutTitle = "Tavix bad input " + std::string(177, 'x');
    return {
        {"EmptyFont", spoilFont([](std::string) { return std::string(); }), Outcome::PlaysEveryLevel,
         {"[Font] Could not load " + font + " (0 bytes): invalid stream operation (FreeType error 0x55)\n"
          "ERROR::FREETYPE: Failed to load fonst\n"}},
        {"FontCutIn20k", spoilFont(cutAt(20000)), Outcome::PlaysEveryLevel,
         {"[Font] Could not load " + font + " (20000 bytes): locations (loca) table missing (FreeType error 0x90)\n"
          "ERROR::FREETYPE: Failed to load fonst\n"}},
        // FreeType takes the font without its outlines: no text, and once no word.
        {"FontCutIn120k", spoilFont(cutAt(120000)), Outcome::PlaysEveryLevel,
         {"[Font] 94 of the 94 printable characters of " + font + " draw nothing, the first code 33 '!': its "
          "'glyf' table is missing or reaches past the end of the file"}},
        {"FontWithLocationsBeyondItsOutlines",
         spoilFont(rewriteLoca([](std::size_t i) { return std::uint32_t(0x7F000000u + 977u * i); })),
         Outcome::PlaysEveryLevel,
         {"[Font] 94 of the 94 printable characters of " + font + " draw nothing, the first code 33 '!': the font "
          "gives them no outline\n"}},
        {"FontWithLocationsInsideItsOutlines", spoilFont(rewriteLoca([](std::size_t i) { return std::uint32_t(3 * i); })),
         Outcome::PlaysEveryLevel,
         {"[Font] Could not load 128 of the 128 glyphs of " + font + ", the first code 0: invalid outline (FreeType "
          "error 0x14)\nERROR::FREETYTPE: Failed to load Glyph\n"}},
        // The settings reader would read 0 and the window could not be made.
        {"WidthOfFiveThousandZeros",
         withSettings("[window]\nwidth = " + std::string(5000, '0') + "640\nheight=240\ntitle=Tavix bad input\n"),
         Outcome::Plays,
         {"ERROR: Setting 'width' in [window] is on a line of 5011 characters, more than the 199 the settings "
          "reader takes. Using 800 instead.\n"},
         "Tavix bad input",
         800,
         240},
        {"TitleLongerThanASettingsLine",
         withSettings("[window]\nwidth=320\nheight=240\ntitle=Tavix bad input " + std::string(400, 'x') + "\n"),
         Outcome::Plays,
         {"ERROR: Setting 'title' in [window] is on a line of 422 characters, more than the 199 the settings "
          "reader takes: the title is cut to its first 193 characters.\n"},
         cutTitle},
        // About 24 GiB at this size, within the driver's limits: refused
        // before any of it is asked for on a machine of less than 48 GiB.
        {"WindowOf16384By16384",
         withSettings("[window]\nwidth = 16384\nheight = 16384\ntitle=Tavix bad input\n"),
         Outcome::Plays,
         {tooLarge(16384, 24736)},
         "Tavix bad input",
         800,
         800},
        // X holds a window's extent in 16 bits, and its server crashed on a
        // window 32768 wide: refused as the settings are read, before any
        // window exists.
        {"WidthOf65536",
         withSettings("[window]\nwidth = 65536\nheight = 600\ntitle=Tavix bad input\n"),
         Outcome::Plays,
         {"ERROR: Setting 'width' in [window] is '65536': it is larger than the window system holds (32767). Using "
          "800 x 800 instead.\n"},
         "Tavix bad input",
         800,
         800},
        {"WidthOf100000",
         withSettings("[window]\nwidth = 100000\nheight = 1000\ntitle=Tavix bad input\n"),
         Outcome::Plays,
         {"ERROR: Setting 'width' in [window] is '100000': it is larger than the window system holds (32767). Using "
          "800 x 800 instead.\n"},
         "Tavix bad input",
         800,
         800},
        {"HeightOf32768",
         withSettings("[window]\nwidth = 320\nheight = 32768\ntitle=Tavix bad input\n"),
         Outcome::Plays,
         {"ERROR: Setting 'height' in [window] is '32768': it is larger than the window system holds (32767). Using "
          "800 x 800 instead.\n"},
         "Tavix bad input",
         800,
         800},
        // Every glyph would be 128 times its size, thousands of pixels a side;
        // at 180 units only the parentheses pass the bound.
        {"FontOfSixteenUnitsPerEm", spoilFont(withUnitsPerEm(16)), Outcome::Plays,
         {"[Font] 123 of the 128 glyphs of " + font + " are left out, the first code 1: its bitmap would be 1991 x "
          "4095 pixels, more than 512 in width or height\n"}},
        {"FontOf180UnitsPerEm", spoilFont(withUnitsPerEm(180)), Outcome::Plays,
         {"[Font] 2 of the 128 glyphs of " + font + " are left out, the first code 40 '(': its bitmap would be 132 "
          "x 530 pixels, more than 512 in width or height\n"}},
        // Building a compressed texture's mipmaps costs the driver far more
        // than its bytes: the game peaked at 2.9 GB with 16384 x 16384 and at
        // 840 MB with 8192 x 8192. Refused unread, one row past the bound as
        // well.
        {"TextureOf16384By16384", ballTextureOf(16384, 16384), Outcome::PlaysEveryLevel,
         {tooManyPixels("16384 x 16384")}},
        {"TextureOf8192By8192", ballTextureOf(8192, 8192), Outcome::PlaysEveryLevel,
         {tooManyPixels("8192 x 8192")}},
        {"TextureOf4096By4097", ballTextureOf(4096, 4097), Outcome::Plays, {tooManyPixels("4096 x 4097")}},
        // At the bound the texture is kept, at about 330 MB for the whole game.
        {"TextureOf4096By4096", ballTextureOf(4096, 4096), Outcome::PlaysEveryLevel, {}, "Tavix bad input", 320, 240,
         600'000'000},
    };
}

INSTANTIATE_TEST_SUITE_P(FontAndWindow, BadInput, testing::ValuesIn(fontAndWindowCases()),
                         [](const testing::TestParamInfo<BadInputCase>& test) { return test.param.name; });

// Names from data files with bytes that would steer a terminal or the
// window manager, and settings written in ways the reader once took for
// other values: each is shown escaped or named, and the game plays on.
std::vector<BadInputCase> namesAndSettingsCases() {
    const auto withSettings = [](const std::string& text) {
        return [text](const TempAssets& a) { a.writeSettings(text); };
    };
    // A usemtl statement added to the obstacle model: its name is shown when
    // no material carries it.
    const auto materialNamed = [](const std::string& name) {
        return [name](const TempAssets& a) {
            a.writeSettings(kSmallWindow);
            const fs::path path = a.assets() / "objects/test.obj";
            writeFile(path, readFile(path) + "usemtl " + name + "\n");
        };
    };
    const auto noMaterial = [](const std::string& shown) {
        return "[OBJ] No material '" + shown + "' for 'assets/objects/test.obj'";
    };
    const auto window = [](const std::string& lines) { return "[window]\n" + lines + "title=Tavix bad input\n"; };
    return {
        // A colour change and a terminal title, shown as text.
        {"MaterialNameWithTerminalSequences", materialNamed("red\x1b[31mtext\x1b]0;owned\x07\xff"), Outcome::Plays,
         {noMaterial("red\\x1b[31mtext\\x1b]0;owned\\x07\\xff")}},
        // The cut at 256 bytes of what is shown leaves the escape out whole;
        // the name is kept cut to its first 256 bytes, ending in ESC and '['.
        {"MaterialNameCutBeforeAnEscape", materialNamed(std::string(254, 'n') + "\x1b[31m"), Outcome::Plays,
         {noMaterial(std::string(254, 'n') + "[... 2 more bytes]")}},
        {"TitleWithControlBytesAndInvalidUtf8",
         withSettings("[window]\nwidth=320\nheight=240\ntitle=Tavix\x1b[31m bad\x07 input\xff\n"),
         Outcome::Plays,
         {"ERROR: Setting 'title' in [window] holds control characters or bytes that are not UTF-8; they are "
          "written as \\xNN: 'Tavix\\x1b[31m bad\\x07 input\\xff'.\n"},
         "Tavix\\x1b[31m bad\\x07 input\\xff"},
        // Sizes are decimal: no octal, no hexadecimal.
        {"WidthWithALeadingZero", withSettings(window("width = 0640\nheight = 240\n")), Outcome::Plays, {},
         "Tavix bad input", 640, 240},
        {"WidthInHexadecimal", withSettings(window("width = 0x280\nheight = 240\n")), Outcome::Plays,
         {"ERROR: Setting 'width' in [window] is '0x280': not a whole number. Using 800 instead.\n"},
         "Tavix bad input", 800, 240},
        // The reader would stop at the zero byte and read 6.
        {"WidthWithAZeroByte", withSettings(window(std::string("width = 6") + '\0' + "40\nheight = 240\n")),
         Outcome::Plays,
         {"ERROR: The settings hold a zero byte; it is read as the text \\x00.\n",
          "ERROR: Setting 'width' in [window] is '6\\x0040': not a whole number. Using 800 instead.\n"},
         "Tavix bad input", 800, 240},
        {"WidthOfZero", withSettings(window("width = 0\nheight = 240\n")), Outcome::StopsAtGate,
         {"ERROR: Setting 'width' in [window] is '0': no window can be 0 pixels wide, and the game stops at "
          "start-up.\nERROR: Failed to create window - GLFW\n"}},
        {"HeightOfZero", withSettings(window("width = 320\nheight = 0\n")), Outcome::StopsAtGate,
         {"ERROR: Setting 'height' in [window] is '0': no window can be 0 pixels tall, and the game stops at "
          "start-up.\nERROR: Failed to create window - GLFW\n"}},
        // The value ends within the reader's 199 characters; the comment after it does not.
        {"WidthBeforeALongComment", withSettings(window("width = 1024 ; " + std::string(300, 'c') + "\nheight=240\n")),
         Outcome::Plays, {}, "Tavix bad input", 1024, 240},
        {"TitleOfBlanksPastTheLimit",
         withSettings("[window]\nwidth=320\nheight=240\ntitle=" + std::string(300, ' ') + "x\n"), Outcome::Plays,
         {"ERROR: Setting 'title' in [window] is on a line of 307 characters, more than the 199 the settings "
          "reader takes. Using 'Tavix' instead.\n"},
         "Tavix"},
        // Display sizes open at their size, larger than the screen of the
        // test display. With the software renderer the game peaked at
        // 946 MB and 647 MB, its first frame 2.6 s and 1.8 s after it
        // started, drawing in its own thread.
        {"WindowOf3840By2160", withSettings(window("width = 3840\nheight = 2160\n")), Outcome::Plays, {},
         "Tavix bad input", 3840, 2160, 1'100'000'000, 4 * kFirstFrameWithin},
        {"WindowOf2880By1800", withSettings(window("width = 2880\nheight = 1800\n")), Outcome::Plays, {},
         "Tavix bad input", 2880, 1800, 750'000'000, 2 * kFirstFrameWithin},
        // About 600 MB and 550 MB for the whole game.
        {"WindowOf2150By2150", withSettings(window("width = 2150\nheight = 2150\n")), Outcome::Plays, {},
         "Tavix bad input", 2150, 2150, 700'000'000},
        {"WindowOf2048By2048", withSettings(window("width = 2048\nheight = 2048\n")), Outcome::Plays, {},
         "Tavix bad input", 2048, 2048, 600'000'000},
    };
}

INSTANTIATE_TEST_SUITE_P(NamesAndSettings, BadInput, testing::ValuesIn(namesAndSettingsCases()),
                         [](const testing::TestParamInfo<BadInputCase>& test) { return test.param.name; });

// Names in a model that would make the reader open a library again and
// again, copy a long name into every section, miss a library it can read,
// or read one outside assets/ through a link: each is named or cut, and the
// game plays on.
std::vector<BadInputCase> modelNameCases() {
    // A triangle of its own, then `count` material sections of it.
    const auto sections = [](int first, const std::string& material, int count) {
        const std::string f = "f " + std::to_string(first) + " " + std::to_string(first + 1) + " " +
                              std::to_string(first + 2) + "\n";
        return "v 0 2 0\nv 1 2 0\nv 0 3 0\n" + repeated("usemtl " + material + "\n" + f, count);
    };
    const auto cutOnce = [](const std::string& file, std::size_t length) {
        return std::vector<std::string>{"[OBJ] Warning: 1 name in '" + file +
                                            "' is longer than 256 bytes and kept cut to them (first at line ",
                                        ", of " + std::to_string(length) + " bytes)\n"};
    };
    const auto refused = [](const std::string& shown, const std::string& why) {
        return "[OBJ] Could not read material library '" + shown + "': " + why + "; the model keeps default materials\n";
    };
    BadInputCase zeroByte{
        "LibraryNamedWithAZeroByte200Times",
        [](const TempAssets& a) {
            // 64 MiB: a few materials and a long comment.
            writeFile(a.assets() / "objects/full.mtl",
                      "newmtl ball\nKd 1 1 1\nnewmtl other\n" + repeated("# " + std::string(1021, 'c') + "\n", 65536));
            extendModel("objects/ball.obj", [](int) {
                std::string lines;
                for (int k = 0; k < 200; ++k) {
                    lines += "mtllib full.mtl" + std::string(1, '\0') + std::to_string(k) + ".mtl\n";
                }
                return lines;
            })(a);
        },
        Outcome::Plays,
        {refused("assets/objects/full.mtl\\x000.mtl", "its name holds the control byte \\x00"),
         refused("assets/objects/full.mtl\\x00199.mtl", "its name holds the control byte \\x00")}};
    zeroByte.mostResidentBytes = kMostResidentBytesOfALargeModel;
    zeroByte.absent = {"[OBJ] find materials in: assets/objects/full.mtl"};

    BadInputCase objectName{"ObjectNameOfFortyEightMegabytesIn24Sections",
                            extendModel("objects/test.obj",
                                        [sections](int first) {
                                            return "o " + std::string(48'000'000, 'o') + "\n" +
                                                   sections(first, "m", 24);
                                        }),
                            Outcome::Plays,
                            cutOnce("assets/objects/test.obj", 48'000'000)};
    objectName.mostResidentBytes = kMostResidentBytesOfALargeModel;

    BadInputCase textureName{
        "TextureNameOfFortyEightMegabytesIn24Sections",
        [sections](const TempAssets& a) {
            writeFile(a.assets() / "objects/long.mtl", "newmtl long\nmap_Kd " + std::string(48'000'000, 't') + "\n");
            extendModel("objects/test.obj",
                        [sections](int first) { return "mtllib long.mtl\n" + sections(first, "long", 24); })(a);
        },
        Outcome::Plays,
        cutOnce("assets/objects/long.mtl", 48'000'000)};
    textureName.mostResidentBytes = kMostResidentBytesOfALargeModel;
    textureName.absent = {"No material 'long'"};

    // A name that finds no library does not hide the model's own name of it.
    BadInputCase missingFirst{"MissingLibraryNameBeforeTheModelsOwn",
                              [](const TempAssets& a) {
                                  a.writeSettings(kSmallWindow);
                                  const fs::path path = a.assets() / "objects/ball.obj";
                                  writeFile(path, "mtllib nodir/../ball.mtl\n" + readFile(path));
                              },
                              Outcome::Plays,
                              {refused("assets/objects/nodir/../ball.mtl", "it is missing"),
                               "[OBJ] find materials in: assets/objects/ball.mtl\n"}};
    missingFirst.absent = {"No material 'ball'"};

    // assets/objects/d is a link to assets/objects: as written the name
    // stays inside assets/, the file the system finds does not.
    BadInputCase throughALink{"LibraryOutsideTheAssetsThroughALink",
                              [](const TempAssets& a) {
                                  writeFile(a.dir() / "outside.mtl", "newmtl ball\n");
                                  fs::create_directory_symlink(".", a.assets() / "objects/d");
                                  extendModel("objects/ball.obj",
                                              [](int) { return std::string("mtllib d/../../outside.mtl\n"); })(a);
                              },
                              Outcome::Plays,
                              {refused("assets/objects/d/../../outside.mtl",
                                       "it leads outside 'assets' through a symbolic link")}};
    throughALink.absent = {"[OBJ] find materials in: assets/objects/d/../../outside.mtl"};

    // assets/objects/deep.mtl reaches, by short hops of links, a file whose
    // full path is longer than a path may be: where it lies cannot be told,
    // and nothing is read.
    BadInputCase tooLong{"LibraryThroughLinksToAPathTooLong",
                         [](const TempAssets& a) {
                             fs::create_symlink(tavixtest::makeFileBeyondPathMax(a.dir(), "newmtl ball\n"),
                                                a.assets() / "objects/deep.mtl");
                             extendModel("objects/ball.obj", [](int) { return std::string("mtllib deep.mtl\n"); })(a);
                         },
                         Outcome::Plays,
                         {refused("assets/objects/deep.mtl", "where it leads cannot be told: File name too long")}};
    tooLong.absent = {"[OBJ] find materials in: assets/objects/deep.mtl"};

    // One 64 MiB library under 64 names, each a hard link: read once.
    BadInputCase hardLinks{"OneLibraryUnder64HardLinks",
                           [](const TempAssets& a) {
                               const fs::path library = a.assets() / "objects/full.mtl";
                               writeFile(library, "newmtl ball\nKd 1 1 1\n" +
                                                      repeated("# " + std::string(1021, 'c') + "\n", 65535));
                               std::string names;
                               for (int k = 0; k < 64; ++k) {
                                   const std::string name = "h" + std::to_string(k) + ".mtl";
                                   fs::create_hard_link(library, a.assets() / "objects" / name);
                                   names += "mtllib " + name + "\n";
                               }
                               extendModel("objects/ball.obj", [names](int) { return names; })(a);
                           },
                           Outcome::Plays,
                           {"[OBJ] find materials in: assets/objects/h0.mtl\n"}};
    hardLinks.mostResidentBytes = kMostResidentBytesOfALargeModel;
    hardLinks.absent = {"[OBJ] find materials in: assets/objects/h1.mtl", "[OBJ] find materials in: assets/objects/h63.mtl"};

    // A name refused by its spelling (lib.txt, a link to ball.mtl) does not
    // hide the model's own name of the library.
    BadInputCase refusedSpelling{"RefusedSpellingBeforeTheModelsOwnLibrary",
                                 [](const TempAssets& a) {
                                     a.writeSettings(kSmallWindow);
                                     fs::create_symlink("ball.mtl", a.assets() / "objects/lib.txt");
                                     const fs::path path = a.assets() / "objects/ball.obj";
                                     writeFile(path, "mtllib lib.txt\n" + readFile(path));
                                 },
                                 Outcome::Plays,
                                 {refused("assets/objects/lib.txt", "its name does not end in .mtl"),
                                  "[OBJ] find materials in: assets/objects/ball.mtl\n"}};
    refusedSpelling.absent = {"No material 'ball'"};

    return {zeroByte, objectName, textureName, missingFirst, throughALink, tooLong, hardLinks, refusedSpelling};
}

INSTANTIATE_TEST_SUITE_P(ModelNames, BadInput, testing::ValuesIn(modelNameCases()),
                         [](const testing::TestParamInfo<BadInputCase>& test) { return test.param.name; });

} // namespace
