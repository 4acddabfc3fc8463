#pragma once
// The game clock of the current engine, sampled once per frame.
#include "platform/core/Engine.h"

namespace engine {

struct Time {
    static float deltaTime() { return Engine::current()->clock().deltaTime; }
    static float unscaledDeltaTime() { return Engine::current()->clock().unscaledDeltaTime; }
    static float timeScale() { return Engine::current()->clock().timeScale; }
    static void setTimeScale(float s) { Engine::current()->clock().timeScale = s; }
    static double time() { return Engine::current()->clock().time; }
    static double unscaledTime() { return Engine::current()->clock().unscaledTime; }
    static uint64_t frameCount() { return Engine::current()->clock().frame; }
};

}  // namespace engine
