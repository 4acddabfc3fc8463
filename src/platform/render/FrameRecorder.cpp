#include "platform/render/FrameRecorder.h"

#include "platform/render/Canvas.h"

namespace engine {

bool FrameRecorder::frame(Canvas& canvas, const std::function<void(Canvas&)>& draw, bool force) {
    current_.clear();
    canvas.setRecorder(this);
    draw(canvas);
    canvas.setRecorder(nullptr);
    if (!force && drawn_ > 0 && current_ == shown_) {
        ++skipped_;
        return false;
    }
    using K = Command::Kind;
    for (const Command& c : current_) {
        switch (c.kind) {
        case K::Clear: canvas.clear(c.color); break;
        case K::Image: canvas.image(c.str, c.r, c.angle, c.color, c.image); break;
        case K::Rect: canvas.rect(c.r, c.color); break;
        case K::Text: canvas.text(c.str, c.r, c.text); break;
        case K::Clip: canvas.clip(&c.r); break;
        case K::NoClip: canvas.clip(nullptr); break;
        }
    }
    current_.swap(shown_);
    ++drawn_;
    return true;
}

}  // namespace engine
