#pragma once
// Draws what the engine shows onto an offscreen surface and reports what a player could not read:
// text outside its box's margin or smaller than the readable size, text with too little contrast
// against what lies behind it, elements outside the play area, and anything to press or read
// under the advert banner strip. It also measures against the art things sit on: texts and controls
// inside a panel's inner frame, a ribbon's band or a notice's rim, nothing of the screen below
// peeking out beside a ribbon, no notice label left blank, and a glyph laid straight on art (not on
// a button face) as readable as a text.
#include <string>
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/core/Color.h"
#include "platform/core/Engine.h"
#include "platform/render/headless/HeadlessSurface.h"

class ScreenCheck {
public:
    explicit ScreenCheck(int width = 540, int height = 960) : surface_(width, height) {}

    // Draws one frame and returns every finding, each naming the text or element and the screen.
    std::vector<std::string> check(engine::Engine& e, const std::string& screen);
    // The texts of the last check's frame, as drawn.
    const std::vector<engine::Canvas::DrawnText>& texts() const { return texts_; }
    bool savePng(const std::string& path) { return surface_.canvas().screenshot(path); }
    engine::Canvas& canvas() { return surface_.canvas(); }

    static float luminance(engine::Color c);
    static float contrast(engine::Color a, engine::Color b);
    static constexpr float kMinContrast = 4.5f;

private:
    std::vector<engine::Color> readFrame();

    engine::HeadlessSurface surface_;
    std::vector<engine::Canvas::DrawnText> texts_;
};
