/*
 * Draws an overlay whose opacity moves each frame in the direction last set.
 */
#include "shell/Fading.h"

#include <algorithm>

#include "platform/render/Gui.h"
#include "platform/core/Time.h"

float Fading::BeginFade(int direction) {
    fadeDir = direction;
    wakeNextFrame();
    return fadeSpeed;
}

void Fading::onFrame() {
    alpha = std::clamp(alpha + fadeDir * fadeSpeed * engine::Time::deltaTime(), 0.0f, 1.0f);
    // At either end, or with a speed of zero, no more frames are requested.
    if (fadeSpeed != 0 && ((fadeDir > 0 && alpha < 1) || (fadeDir < 0 && alpha > 0))) wakeNextFrame();
}

void Fading::onGui() { engine::Gui::drawOverlay(tint.withAlpha(alpha), drawDept, fadeOutTexture); }
