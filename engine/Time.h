#pragma once

// The frame clock and the global time scale. Stored values are unscaled;
// every getter applies the scale, so a new scale takes effect at once.
class Time {
public:
    static void init(float now);
    static void update(float now);

    [[nodiscard]] static float getDeltaTime();
    [[nodiscard]] static float getFixedDeltaTime();
    [[nodiscard]] static float getElapsedTime();
    static void setTimeScale(float scale);

private:
    static float startTime;
    static float lastTime;
    static float deltaTime;
    static float elapsedTime;
    static float timeScale;
    static float fixedDeltaTime;
};
