#pragma once
// The game clock of the current engine, sampled once per frame.
#include "platform/core/Engine.h"

namespace engine {

struct Time {
    static float deltaTime() { return Engine::active().clock().deltaTime; }
    static float unscaledDeltaTime() { return Engine::active().clock().unscaledDeltaTime; }
    static float timeScale() { return Engine::active().clock().timeScale; }
    static void setTimeScale(float s) { Engine::active().clock().timeScale = s; }
    static double time() { return Engine::active().clock().time; }
    static double unscaledTime() { return Engine::active().clock().unscaledTime; }
    static uint64_t frameCount() { return Engine::active().clock().frame; }
};

}  // namespace engine
