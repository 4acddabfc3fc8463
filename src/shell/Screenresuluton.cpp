/*
 * Rescales one object once at start by how far the screen's height over width is from 1.6.
 */
#include "shell/Screenresuluton.h"

#include <cmath>

#include "platform/device/Device.h"
#include "platform/core/SceneObject.h"

void Screenresuluton::onStart() {
    int w = 0, h = 0;
    engine::Device::screenSize(w, h);
    engine::SceneObject* c = cube.get();
    if (!c || w <= 0) return;
    float a = static_cast<float>(h) / static_cast<float>(w) - 1.6f;
    // For 1000 by 2000, 0.4 is damped to 0.32, so a scale of 1 becomes 0.68.
    if (std::fabs(a) > 0.1f) a *= 0.8f;
    c->localScale = {c->localScale.x - a, c->localScale.y - a, c->localScale.z};
}
