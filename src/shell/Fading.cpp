#include "shell/Fading.h"

#include <algorithm>

#include "platform/Gui.h"
#include "platform/Time.h"

float Fading::BeginFade(int direction) {
    fadeDir = direction;
    return fadeSpeed;
}

void Fading::onFrame() { alpha = std::clamp(alpha + fadeDir * fadeSpeed * engine::Time::deltaTime(), 0.0f, 1.0f); }

void Fading::onGui() { engine::Gui::drawOverlay(tint.withAlpha(alpha), drawDept, fadeOutTexture); }
