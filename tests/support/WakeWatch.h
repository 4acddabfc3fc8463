#pragma once
// The fixtures' frames followed as a window would sleep through them (engine::WakeCheck): a frame that
// draws something new while nothing asked to be woken and no input came fails the test. What a test
// does between its steps (a click, a value set) comes from outside the frames, as input would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/WakeCheck.h"
#include "platform/render/headless/HeadlessSurface.h"

class WakeWatch {
public:
    // Before the frames of one step of the test.
    void stepBegins() { check_.woken(); }
    // After each frame.
    void afterFrame(engine::Engine& e) {
        if (!surface_) surface_ = std::make_unique<engine::HeadlessSurface>();
        if (!surface_->ok()) return;
        const std::string miss = check_.afterFrame(
            e, surface_->canvas(), [&e](engine::Canvas& c) { engine::SceneRenderer::draw(e, c); });
        if (!miss.empty()) ADD_FAILURE() << "A frame a window would have slept through changed the picture: " << miss;
    }

    // Frames a window would have run so far.
    uint64_t framesRun() const { return check_.framesRun(); }

private:
    std::unique_ptr<engine::HeadlessSurface> surface_;
    engine::WakeCheck check_;
};
