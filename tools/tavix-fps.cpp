// Plays one level in the real render pipeline at the settings' window size
// and reports the frame rate and the time of each render pass:
// tavix-fps --level N --seconds S
// The game clock advances a steady 1/60 s per frame, so the course plays the
// same at any frame rate; nobody steers, and half a second after a game over
// SPACE restarts the level. the frame rate itself is measured on the wall
// clock, and each pass's time with OpenGL timestamp queries.

#include "game/App.h"
#include "engine/Input.h"
#include "game/GameState.h"
#include "game/PostProcess.h"
#include "game/SceneManager.h"

#include <GLFW/glfw3.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Timestamp queries at each pass boundary of one frame.
struct PassTimer {
    std::vector<std::pair<std::string, GLuint>> marks;
    std::vector<GLuint> pool;
    size_t used = 0;

    GLuint query()
    {
        if (used == pool.size()) {
            pool.push_back(0);
            glGenQueries(1, &pool.back());
        }
        return pool[used++];
    }
    void mark(const char* name)
    {
        GLuint q = query();
        glQueryCounter(q, GL_TIMESTAMP);
        marks.emplace_back(name, q);
    }
    // Milliseconds from the previous mark to each mark; clears the frame.
    std::vector<std::pair<std::string, double>> collect()
    {
        std::vector<std::pair<std::string, double>> out;
        GLuint64 previous = 0;
        for (size_t i = 0; i < marks.size(); ++i) {
            GLuint64 t = 0;
            glGetQueryObjectui64v(marks[i].second, GL_QUERY_RESULT, &t);
            if (i > 0)
                out.emplace_back(marks[i].first, static_cast<double>(t - previous) / 1e6);
            previous = t;
        }
        marks.clear();
        used = 0;
        return out;
    }
};

PassTimer timer;

void markPass(const char* name)
{
    timer.mark(name);
}

// Processor time of the whole process (every rasteriser thread) in ms: a
// measure of the work that does not depend on how busy the machine is.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2.0;
}

std::string key(std::string name)
{
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    int level = 1;
    double seconds = 10.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--level")
            level = std::atoi(argv[i + 1]);
        else if (option == "--seconds")
            seconds = std::atof(argv[i + 1]);
    }
    if (argc % 2 == 0 || level < 1 || level > 6 || seconds <= 0.0) {
        std::fprintf(stderr, "usage: tavix-fps --level N --seconds S\n");
        return 2;
    }

    App app;
    app.visibleWindow = false;
    double now = 0.0;
    app.clock = [&now] { return now; };
    bool pressSpace = false;
    app.pollEvents = [&pressSpace] {
        if (pressSpace)
            Input::keyCallback(nullptr, GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
        pressSpace = false;
    };
    if (appStartup(app) != 0)
        return 1;
    for (int l = 1; l < level; ++l)
        appNextLevel(app);

    renderPassMarker = markPass;
    using Clock = std::chrono::steady_clock;
    std::vector<double> frameMs;
    double cpuStart = 0.0;
    std::map<std::string, std::vector<double>> passMs;
    std::vector<std::string> passOrder;
    const auto start = Clock::now();
    // The first frames compile shaders and fill caches: not counted.
    const int warmUp = 5;
    int gameOverFrames = 0;
    int restarts = 0;
    for (int frame = 0;; ++frame) {
        const auto begin = Clock::now();
        if (frame == warmUp)
            cpuStart = processCpuMs();
        timer.mark("start");
        now += 1.0 / 60.0;
        gameOverFrames = app.sceneManager->getGameState() == GameState::GameOver ? gameOverFrames + 1 : 0;
        pressSpace = gameOverFrames == 30;
        restarts += pressSpace ? 1 : 0;
        if (!appFrame(app))
            break;
        for (auto& [name, ms] : timer.collect()) {
            if (std::find(passOrder.begin(), passOrder.end(), name) == passOrder.end())
                passOrder.push_back(name);
            if (frame >= warmUp)
                passMs[name].push_back(ms);
        }
        const auto end = Clock::now();
        if (frame >= warmUp)
            frameMs.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        if (std::chrono::duration<double>(end - start).count() >= seconds)
            break;
    }
    const double cpuMs = processCpuMs() - cpuStart;
    renderPassMarker = nullptr;
    appShutdown(app);

    if (frameMs.empty()) {
        std::fprintf(stderr, "tavix-fps: no frames measured\n");
        return 1;
    }
    std::vector<double> fps;
    for (double ms : frameMs)
        fps.push_back(1000.0 / ms);
    std::printf("level=%d\n", level);
    std::printf("frames=%zu\n", frameMs.size());
    std::printf("restarts=%d\n", restarts);
    std::printf("fps_median=%.1f\n", median(fps));
    std::printf("fps_min=%.1f\n", *std::min_element(fps.begin(), fps.end()));
    std::printf("cpu_ms_per_frame=%.1f\n", cpuMs / static_cast<double>(frameMs.size()));
    for (const std::string& name : passOrder)
        std::printf("pass_%s_ms=%.2f\n", key(name).c_str(), median(passMs[name]));
    return 0;
}
