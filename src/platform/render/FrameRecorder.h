#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/render/ImageStyle.h"
#include "platform/core/RectF.h"
#include "platform/render/TextStyle.h"

namespace engine {

class Canvas;

// Keeps the drawing calls of a frame instead of drawing them, and draws them only when they differ
// from the frame drawn last: a still screen then costs the scene walk, not the pixels. Equal calls on
// the same textures give the same picture, so comparing the calls is exact.
class FrameRecorder {
public:
    struct Command {
        enum class Kind : uint8_t { Clear, Image, Rect, Text, Clip, NoClip };
        Kind kind = Kind::Clear;
        std::string str = {};  // the asset or the text
        RectF r = {};
        float angle = 0;
        Color color = {};
        ImageStyle image = {};
        TextStyle text = {};
        bool operator==(const Command&) const = default;
    };

    // Runs `draw` on `canvas` with its calls kept, then draws them unless they equal the last frame
    // drawn and `force` is false. True when the canvas was drawn (and should be presented).
    bool frame(Canvas& canvas, const std::function<void(Canvas&)>& draw, bool force = false);

    void keep(Command c) { current_.push_back(std::move(c)); }
    const std::vector<Command>& lastDrawn() const { return shown_; }
    uint64_t drawnFrames() const { return drawn_; }
    uint64_t skippedFrames() const { return skipped_; }

private:
    std::vector<Command> current_, shown_;
    uint64_t drawn_ = 0, skipped_ = 0;
};

}  // namespace engine
