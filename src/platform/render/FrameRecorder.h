#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/RectF.h"
#include "platform/render/Canvas.h"
#include "platform/render/ImageStyle.h"
#include "platform/render/TextStyle.h"

namespace engine {

// Keeps the drawing calls of a frame instead of drawing them, and draws them only when they differ
// from the frame drawn last: a still screen then costs the scene walk, not the pixels. Equal calls on
// the same textures give the same picture, so comparing the calls is exact.
//
// On a target that keeps its pixels from one picture to the next (the software renderer's window
// surface, a memory surface), it can also redraw only where the picture changed: the two lists of
// calls are matched in order, and only the pixels that a call of one list and not of the other
// touches are drawn again, by every call of the new list that reaches them, cut to them. What is
// left is the same picture, pixel for pixel, as drawing the whole list again.
//
// The calls a list begins with that stay the same frame after frame (a backdrop, a board under the
// pieces that move on it) are then drawn once into a layer of the canvas: a box drawn again takes
// their pixels from there with one copy instead of drawing each of them over it.
class FrameRecorder {
public:
    struct Command {
        enum class Kind : uint8_t { Clear, Image, Rect, Text, Cut, NoCut, Picture };  // Picture: Canvas::keptPicture
        Kind kind = Kind::Clear;
        std::string str = {};  // the asset or the text
        RectF r = {};
        float angle = 0;
        Color color = {};
        ImageStyle image = {};
        TextStyle text = {};
        bool operator==(const Command&) const = default;
    };
    using Box = Canvas::Footprint::Box;

    // Runs `draw` on `canvas` with its calls kept, then draws them unless they equal the last frame
    // drawn and `force` is false. True when the canvas was drawn (and should be presented).
    bool frame(Canvas& canvas, const std::function<void(Canvas&)>& draw, bool force = false);
    // The same comparison without putting anything down: true when `draw` differs from the last picture
    // kept here, which it then keeps.
    bool compare(Canvas& canvas, const std::function<void(Canvas&)>& draw);

    // Redraw only what changed (off by default). A forced frame is drawn whole.
    void setPartial(bool on) { partial_ = on; }
    bool partial() const { return partial_; }
    // The boxes the last drawn frame drew, in output pixels; empty when it drew the whole output.
    const std::vector<Box>& changed() const { return changed_; }
    // Pixels drawn again by partial frames and the pixels of the whole output over the same frames:
    // the share of the picture that changed.
    double redrawnPixels() const { return redrawnPixels_; }
    double outputPixels() const { return outputPixels_; }

    // Draws the last picture kept here again, whole, from the same rasters (to compare a picture drawn in
    // parts with it).
    void redrawWhole(Canvas& canvas);

    void keep(Command c) { current_.push_back(std::move(c)); }
    // The calls kept since the last frame() or clearKept(): a recorder used as a Canvas copy.
    const std::vector<Command>& kept() const { return current_; }
    void clearKept() { current_.clear(); }
    // Draws the picture drawn last again, as it was, onto the canvas's present target (without
    // beginning a picture): what a window shows until the next frame is drawn.
    void drawLast(Canvas& canvas) const;
    uint64_t drawnFrames() const { return drawn_; }
    uint64_t skippedFrames() const { return skipped_; }
    uint64_t partialFrames() const { return partialFrames_; }
    // Frames drawn on top of the still layer, and the calls the layer holds now (0: none).
    uint64_t layeredFrames() const { return layeredFrames_; }
    size_t layerCalls() const { return layerCalls_; }

    // Past this many rectangles the changed area is drawn in fewer, larger ones.
    static constexpr size_t kMaxBoxes = 12;
    // Lists further apart than this many calls added or taken away are redrawn whole.
    static constexpr int kMaxEdits = 256;
    // The layer is made of the calls every frame began with over this many frames running, when
    // they are at least kLayerCalls (the clear and two drawings: fewer save nothing over a copy).
    static constexpr int kLayerFrames = 30;
    static constexpr size_t kLayerCalls = 3;

private:
    // A call that puts pixels on the output, with what decides them besides the call itself.
    struct Drawn {
        size_t command = 0;  // index into its list
        Box cut;            // the cut in force, or the whole output
        uint64_t art = 0;
        Box bounds;          // cut to `cut`
        bool cutExact = true;
        Canvas::ImagePlan plan;  // an image's raster as looked up for this picture
    };
    void drawAll(Canvas& canvas);
    // Matches the two lists' calls in order; the ones left unmatched on either side changed.
    // False when they differ in more than kMaxEdits calls.
    bool match(std::vector<char>& oldKept, std::vector<char>& newKept);
    void drawOnly(Canvas& canvas, const std::vector<Box>& boxes);
    // Keeps the still layer true to the new list (currentDrawn_, before it is shown): drops it when
    // a call it holds changed, makes it when the same calls have begun the list long enough.
    void updateLayer(Canvas& canvas, bool resized);
    // Lets go of the rasters only the layer's calls draw from.
    void releaseLayerArt(Canvas& canvas);
    // Whether the first `calls` entries of the new list draw from rasters that stay.
    bool lasting(size_t calls) const;
    // Draws the call cut to `box` (a clear fills the box).
    static void drawCut(Canvas& canvas, const Command& c, const Drawn& d, const Box& box);
    bool same(const Drawn& a, const std::vector<Command>& aList, const Drawn& b, const std::vector<Command>& bList) const;

    std::vector<Command> current_, shown_;
    std::vector<Drawn> currentDrawn_, shownDrawn_;
    std::vector<Box> changed_;
    bool partial_ = false;
    int outputW_ = 0, outputH_ = 0;
    uint64_t drawn_ = 0, skipped_ = 0, partialFrames_ = 0;
    double redrawnPixels_ = 0, outputPixels_ = 0;
    size_t layerCalls_ = 0;  // the leading entries of the shown list the canvas's layer holds
    size_t stillCalls_ = 0;  // the fewest leading calls shared with the frame before, this run
    int stillFrames_ = 0;
    bool noLayer_ = false;  // the canvas cannot keep one
    uint64_t layeredFrames_ = 0;
    // Room a frame works in, kept from frame to frame so that drawing one allocates nothing.
    std::vector<size_t> notLookedUp_;
    std::vector<Box> boxes_;
    std::vector<char> oldKept_, newKept_;
    std::vector<int> v_;
    std::vector<std::vector<int>> trace_;
};

}  // namespace engine
