#pragma once
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Behaviour.h"

// A full-screen overlay that fades in after every scene load and fades out on request.
class Fading : public engine::Cloneable<Fading, engine::Behaviour> {
public:
    std::string fadeOutTexture;  // asset drawn over the whole screen
    float fadeSpeed = 0.5f;      // opacity per second
    int drawDept = -1000;
    float alpha = 1.0f;
    int fadeDir = -1;            // -1 towards clear, +1 towards opaque
    engine::Color tint = engine::Color::white();  // the drawing colour the overlay's opacity goes with

    // +1 fades out, -1 fades in; returns the seconds to wait before switching scenes.
    float BeginFade(int direction);

    // The opacity moves with the frames, so a run that draws only now and then (headless) shows
    // the same fade as a window drawing every frame.
    // Asks for the next frame until the opacity reaches the end it moves towards.
    void onFrame() override;
    void onGui() override;
    void onSceneLoaded() override {
        fadeDir = -1;
        wakeNextFrame();
    }
};
