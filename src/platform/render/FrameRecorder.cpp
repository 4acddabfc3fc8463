#include "platform/render/FrameRecorder.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"

namespace engine {

namespace {

using Box = FrameRecorder::Box;

bool empty(const Box& b) { return b.x1 <= b.x0 || b.y1 <= b.y0; }
long long area(const Box& b) { return empty(b) ? 0 : 1LL * (b.x1 - b.x0) * (b.y1 - b.y0); }
Box meet(const Box& a, const Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
Box join(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
bool touches(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
bool holds(const Box& outer, const Box& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}

// The whole pixels a cut covers, as Canvas::cut() sets it.
Box pixelsOf(const RectF& r) {
    return {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)), static_cast<int>(std::ceil(r.x + r.w)),
            static_cast<int>(std::ceil(r.y + r.h))};
}

// Boxes that cost little more drawn as one become one (most that overlap do). Two that merely touch
// stay apart when the box around both would hold many pixels neither changed: falling columns of
// unequal height are redrawn as columns, not as the rectangle around them. Past `most` boxes the
// two that waste least together are joined until that many are left.
void simplify(std::vector<Box>& boxes, size_t most) {
    constexpr long long kSlack = 32 * 32;  // a call's worth of set-up saved is worth some pixels
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < boxes.size() && !joined; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box u = join(boxes[i], boxes[j]);
                if (area(u) <= area(boxes[i]) + area(boxes[j]) + kSlack) {
                    boxes[i] = u;
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                    break;
                }
            }
    }
    while (boxes.size() > most) {
        size_t bi = 0, bj = 1;
        long long best = -1;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const long long waste = area(join(boxes[i], boxes[j])) - area(boxes[i]) - area(boxes[j]);
                if (best < 0 || waste < best) best = waste, bi = i, bj = j;
            }
        boxes[bi] = join(boxes[bi], boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
        simplify(boxes, boxes.size());  // the joined box may now overlap others
    }
}

}  // namespace

bool FrameRecorder::compare(Canvas& canvas, const std::function<void(Canvas&)>& draw) {
    current_.clear();
    canvas.setRecorder(this);
    draw(canvas);
    canvas.setRecorder(nullptr);
    if (drawn_ > 0 && current_ == shown_) {
        ++skipped_;
        return false;
    }
    current_.swap(shown_);
    ++drawn_;
    return true;
}

bool FrameRecorder::frame(Canvas& canvas, const std::function<void(Canvas&)>& draw, bool force) {
    current_.clear();
    canvas.setRecorder(this);
    draw(canvas);
    canvas.setRecorder(nullptr);
    if (!force && drawn_ > 0 && current_ == shown_) {
        ++skipped_;
        return false;
    }
    if (!partial_) {
        if (layerCalls_ > 0) canvas.dropLayer();
        layerCalls_ = 0;
        stillFrames_ = 0;
        drawAll(canvas);
        changed_.clear();
        current_.swap(shown_);
        ++drawn_;
        return true;
    }

    // Every call that puts pixels down, with its cut and raster; the rasters are looked up now, in
    // the new picture, as drawing them would.
    using K = Command::Kind;
    const int w = canvas.width(), h = canvas.height();
    const Box output{0, 0, w, h};
    const bool resized = drawn_ > 0 && (w != outputW_ || h != outputH_);
    const bool whole = force || drawn_ == 0 || resized;
    outputW_ = w, outputH_ = h;
    currentDrawn_.clear();
    // While the new list begins with the calls the layer holds, their art is not looked up: the layer
    // has their pixels, and their rasters may go to make room for others.
    bool layerHolds = layerCalls_ > 0 && canvas.hasLayer() && !resized, checking = layerHolds;
    std::vector<size_t>& notLookedUp = notLookedUp_;
    notLookedUp.clear();
    Box cut = output;
    for (size_t i = 0; i < current_.size(); ++i) {
        const Command& c = current_[i];
        Drawn d;
        d.command = i;
        d.cut = cut;
        if (checking && c.kind != K::Cut && c.kind != K::NoCut) {
            const size_t at = currentDrawn_.size();
            if (at >= layerCalls_) {
                checking = false;
            } else if (!(shownDrawn_[at].cut == cut) || !(shown_[shownDrawn_[at].command] == c)) {
                checking = layerHolds = false;
            } else if (c.kind == K::Image) {
                d = shownDrawn_[at];
                d.command = i;
                notLookedUp.push_back(at);
                currentDrawn_.push_back(std::move(d));
                continue;
            }
        }
        switch (c.kind) {
        case K::Cut: cut = meet(pixelsOf(c.r), output); continue;
        case K::NoCut: cut = output; continue;
        case K::Clear:
            canvas.beginPicture();
            d.cut = d.bounds = output;  // a clear ignores the cut
            break;
        case K::Rect:
            if (c.r.w <= 0 || c.r.h <= 0 || c.color.a <= 0) continue;
            d.bounds = meet(meet(pixelsOf({c.r.x - 1, c.r.y - 1, c.r.w + 2, c.r.h + 2}), cut), output);
            break;
        case K::Image: {
            const Canvas::Footprint f = canvas.imageFootprint(c.str, c.r, c.angle, c.color, c.image, &d.plan);
            if (!f.draws) continue;
            d.art = f.art;
            d.bounds = meet(f.bounds, cut);
            d.cutExact = f.cutExact;
            break;
        }
        case K::Text: {
            const Canvas::Footprint f = canvas.textFootprint(c.str, c.r, c.text);
            if (!f.draws) continue;
            d.bounds = meet(f.bounds, cut);
            d.cutExact = f.cutExact;
            break;
        }
        case K::Picture: {
            const Canvas::Footprint f = canvas.keptPictureFootprint();
            if (!f.draws) continue;
            d.art = f.art;
            d.bounds = meet(f.bounds, cut);
            d.cutExact = f.cutExact;
            break;
        }
        }
        currentDrawn_.push_back(std::move(d));
    }
    if (currentDrawn_.size() < layerCalls_) layerHolds = false;
    if (!layerHolds) {
        // The layer goes: what it held is looked up after all, as the boxes may draw it.
        for (size_t at : notLookedUp) {
            Drawn& d = currentDrawn_[at];
            const Command& c = current_[d.command];
            const Canvas::Footprint f = canvas.imageFootprint(c.str, c.r, c.angle, c.color, c.image, &d.plan);
            d.art = f.draws ? f.art : 0;
            d.bounds = f.draws ? meet(f.bounds, d.cut) : Box{};
            d.cutExact = f.cutExact;
        }
    }

    std::vector<Box>& boxes = boxes_;
    boxes.clear();
    if (whole) {
        boxes.push_back(output);
    } else {
        std::vector<char>&oldKept = oldKept_, &newKept = newKept_;
        if (match(oldKept, newKept)) {
            for (size_t i = 0; i < shownDrawn_.size(); ++i)
                if (!oldKept[i] && !empty(shownDrawn_[i].bounds)) boxes.push_back(shownDrawn_[i].bounds);
            for (size_t j = 0; j < currentDrawn_.size(); ++j) {
                if (newKept[j]) continue;
                if (!empty(currentDrawn_[j].bounds)) boxes.push_back(currentDrawn_[j].bounds);
            }
            simplify(boxes, kMaxBoxes);
            // A stretched copy is drawn whole wherever it is drawn at all.
            for (int round = 0; round < 8; ++round) {
                bool grown = false;
                for (const Drawn& d : currentDrawn_) {
                    if (d.cutExact || empty(d.bounds)) continue;
                    for (Box& b : boxes)
                        if (touches(b, d.bounds) && !holds(b, d.bounds)) {
                            b = join(b, d.bounds);
                            grown = true;
                        }
                }
                if (!grown) break;
                simplify(boxes, kMaxBoxes);
                if (round == 7) boxes = {output};
            }
        } else {
            boxes = {output};  // too different to be worth matching
        }
        for (Box& b : boxes) b = meet(b, output);
        std::erase_if(boxes, [](const Box& b) { return empty(b); });
        long long total = 0;
        for (const Box& b : boxes) total += area(b);
        if (total * 10 > area(output) * 7) boxes = {output};
    }

    updateLayer(canvas, resized);
    if (!boxes.empty() && layerCalls_ == 0 && stillFrames_ >= kLayerFrames && lasting(stillCalls_) &&
        !canvas.roomForLayer()) {
        // What the picture shows fills the budget (a panel over the board): made now, the layer
        // would sit beside the art it stands for. It is tried again after as many frames.
        stillFrames_ = 0;
    }
    size_t n = stillCalls_;
    // Calls under a cut of their own (a board's pieces) come and go, though a few may have stood
    // still long enough: the layer ends before them, or the first to move would take the backdrop's
    // layer with it and have its art made again.
    for (size_t i = 2; i < n && i < currentDrawn_.size(); ++i)
        if (!(currentDrawn_[i].cut == currentDrawn_[1].cut)) {
            n = i;
            break;
        }
    if (n < kLayerCalls) stillFrames_ = 0;
    if (!boxes.empty() && layerCalls_ == 0 && stillFrames_ >= kLayerFrames && lasting(stillCalls_)) {
        // Long enough the same: the calls every frame of the run began with go into the layer.
        const bool made = canvas.drawLayer([&] {
            for (size_t i = 0; i < n; ++i) drawCut(canvas, current_[currentDrawn_[i].command], currentDrawn_[i], output);
        });
        if (made) layerCalls_ = n;
        else noLayer_ = true;
        stillFrames_ = 0;
        if (made) releaseLayerArt(canvas);
    }
    current_.swap(shown_);
    currentDrawn_.swap(shownDrawn_);
    if (boxes.empty()) {
        // The calls changed, the pixels did not (something moved while hidden, a cut that cuts
        // nothing): the picture on screen stands.
        changed_.clear();
        ++skipped_;
        return false;
    }
    drawOnly(canvas, boxes);
    const bool all = boxes.size() == 1 && boxes[0] == output;
    changed_.clear();
    if (!all) changed_.assign(boxes.begin(), boxes.end());
    if (!all) ++partialFrames_;
    for (const Box& b : boxes) redrawnPixels_ += static_cast<double>(area(b));
    outputPixels_ += static_cast<double>(area(output));
    ++drawn_;
    return true;
}

namespace {

// A clear that fills the output's pixels, not the drawing's cut, when a list is drawn again into a picture.
// The first `layered` calls are taken from the canvas's layer, which holds them drawn (cuts still apply).
void play(Canvas& canvas, const std::vector<FrameRecorder::Command>& list, bool clearFillsPixels, size_t layered = 0) {
    using K = FrameRecorder::Command::Kind;
    const Box output{0, 0, canvas.width(), canvas.height()};
    if (layered > 0) canvas.copyLayer(output);
    for (size_t i = 0; i < list.size(); ++i) {
        const FrameRecorder::Command& c = list[i];
        if (i < layered && c.kind != K::Cut && c.kind != K::NoCut) continue;
        switch (c.kind) {
        case K::Clear:
            if (clearFillsPixels) canvas.fillPixels(output, c.color);
            else canvas.clear(c.color);
            break;
        case K::Image: canvas.image(c.str, c.r, c.angle, c.color, c.image); break;
        case K::Rect: canvas.rect(c.r, c.color); break;
        case K::Text: canvas.text(c.str, c.r, c.text); break;
        case K::Cut: canvas.cut(&c.r); break;
        case K::NoCut: canvas.cut(nullptr); break;
        case K::Picture: canvas.keptPicture(c.color.a); break;
        }
    }
}

}  // namespace

void FrameRecorder::drawAll(Canvas& canvas) { play(canvas, current_, false); }

void FrameRecorder::drawLast(Canvas& canvas) const {
    // From the layer while it stands: the art of its calls may have been let go. Its pixels lack the
    // alpha of a clear that leaves the bands transparent, so such a picture is drawn whole.
    const bool fromLayer = partial_ && layerCalls_ > 0 && layerCalls_ <= shownDrawn_.size() && canvas.hasLayer() &&
                           canvas.width() == outputW_ && canvas.height() == outputH_ && !shown_.empty() && shown_[0].kind == Command::Kind::Clear && shown_[0].color.a >= 1;
    play(canvas, shown_, true, fromLayer ? shownDrawn_[layerCalls_ - 1].command + 1 : 0);
}

void FrameRecorder::redrawWhole(Canvas& canvas) {
    if (!partial_ || shownDrawn_.empty()) {
        current_.swap(shown_);
        drawAll(canvas);
        current_.swap(shown_);
        return;
    }
    // From the rasters the picture was drawn with: asked again, the art might come at a sharper raster.
    drawOnly(canvas, {Box{0, 0, outputW_, outputH_}});
}

bool FrameRecorder::match(std::vector<char>& oldKept, std::vector<char>& newKept) {
    const std::vector<Drawn>& a = shownDrawn_;
    std::vector<Drawn>& b = currentDrawn_;
    oldKept.assign(a.size(), 0);
    newKept.assign(b.size(), 0);
    auto same = [&](size_t i, size_t j) { return FrameRecorder::same(a[i], shown_, b[j], current_); };
    auto keep = [&](size_t i, size_t j) {
        oldKept[i] = newKept[j] = 1;
        // The same call under the same cut from the same raster: it lands where it did.
        b[j].bounds = a[i].bounds;
        b[j].cutExact = a[i].cutExact;
    };
    size_t lo = 0, hiA = a.size(), hiB = b.size();
    while (lo < hiA && lo < hiB && same(lo, lo)) keep(lo, lo), ++lo;
    while (hiA > lo && hiB > lo && same(hiA - 1, hiB - 1)) --hiA, --hiB, keep(hiA, hiB);
    // The shortest edit between the middles (Myers): what it keeps is the longest run of calls the
    // two pictures share in order.
    const int n = static_cast<int>(hiA - lo), m = static_cast<int>(hiB - lo);
    if (n == 0 || m == 0) return true;
    const int most = std::min(n + m, kMaxEdits);
    std::vector<int>& v = v_;
    v.assign(2 * most + 3, 0);
    const int off = most + 1;
    std::vector<std::vector<int>>& trace = trace_;
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        if (trace.size() <= static_cast<size_t>(d)) trace.emplace_back();
        trace[d] = v;  // keeps the row's room from frame to frame
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[off + k - 1] < v[off + k + 1])) ? v[off + k + 1] : v[off + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && same(lo + x, lo + y)) ++x, ++y;
            v[off + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) return false;
    int x = n, y = m;
    for (int d = found; d >= 0; --d) {
        const std::vector<int>& vd = trace[d];
        const int k = x - y;
        const int prevK = (k == -d || (k != d && vd[off + k - 1] < vd[off + k + 1])) ? k + 1 : k - 1;
        const int prevX = d == 0 ? 0 : vd[off + prevK], prevY = d == 0 ? 0 : prevX - prevK;
        while (x > prevX && y > prevY) --x, --y, keep(lo + x, lo + y);
        x = prevX, y = prevY;
    }
    return true;
}

bool FrameRecorder::same(const Drawn& a, const std::vector<Command>& aList, const Drawn& b,
                         const std::vector<Command>& bList) const {
    return a.art == b.art && a.cut == b.cut && aList[a.command] == bList[b.command];
}

void FrameRecorder::releaseLayerArt(Canvas& canvas) {
    // The layer holds these pixels, and while it stands its calls are not drawn again or looked up:
    // a raster no later call draws from is only memory (a backdrop is as large as the window). Should
    // the layer go, the calls are looked up afresh.
    for (size_t i = 0; i < layerCalls_; ++i) {
        const Drawn& d = currentDrawn_[i];
        if (d.art == 0 || current_[d.command].kind != Command::Kind::Image) continue;
        const bool drawnLater = std::any_of(currentDrawn_.begin() + static_cast<std::ptrdiff_t>(layerCalls_),
                                            currentDrawn_.end(), [&](const Drawn& o) { return o.art == d.art; });
        if (drawnLater) continue;
        canvas.textures().releaseRaster(d.art);
        for (size_t j = i; j < layerCalls_; ++j)
            if (currentDrawn_[j].art == d.art) currentDrawn_[j].plan = {};
    }
}

bool FrameRecorder::lasting(size_t calls) const {
    // Art that a sharper raster will replace would leave the layer behind a picture drawn whole.
    for (size_t i = 0; i < calls && i < currentDrawn_.size(); ++i)
        if (current_[currentDrawn_[i].command].kind == Command::Kind::Image && !currentDrawn_[i].plan.img.lasting)
            return false;
    return true;
}

void FrameRecorder::updateLayer(Canvas& canvas, bool resized) {
    size_t shared = 0;
    while (shared < shownDrawn_.size() && shared < currentDrawn_.size() &&
           same(shownDrawn_[shared], shown_, currentDrawn_[shared], current_))
        ++shared;
    if (layerCalls_ > 0 && (resized || shared < layerCalls_)) {
        canvas.dropLayer();
        layerCalls_ = 0;
    }
    // Only a list that begins by clearing the whole output leaves nothing of the layer undrawn.
    const bool clears = !currentDrawn_.empty() && current_[currentDrawn_[0].command].kind == Command::Kind::Clear;
    if (noLayer_ || !clears || shared < kLayerCalls) {
        stillFrames_ = 0;
        return;
    }
    stillCalls_ = stillFrames_ == 0 ? shared : std::min(stillCalls_, shared);
    ++stillFrames_;
}

void FrameRecorder::drawCut(Canvas& canvas, const Command& c, const Drawn& d, const Box& box) {
    using K = Command::Kind;
    if (c.kind == K::Clear) {
        canvas.fillPixels(box, c.color);
        return;
    }
    const Box cut = meet(d.cut, box);
    if (empty(cut)) return;
    const RectF r{static_cast<float>(cut.x0), static_cast<float>(cut.y0), static_cast<float>(cut.x1 - cut.x0),
                  static_cast<float>(cut.y1 - cut.y0)};
    canvas.cut(&r);
    switch (c.kind) {
    case K::Image: canvas.drawImage(d.plan, c.r, c.angle, c.color, c.image); break;
    case K::Rect: canvas.rect(c.r, c.color); break;
    case K::Text: canvas.text(c.str, c.r, c.text); break;
    case K::Picture: canvas.keptPicture(c.color.a); break;
    default: break;
    }
}

void FrameRecorder::drawOnly(Canvas& canvas, const std::vector<Box>& boxes) {
    // The layer holds the first layerCalls_ entries drawn whole: a box starts from its pixels.
    const size_t first = canvas.hasLayer() ? std::min(layerCalls_, shownDrawn_.size()) : 0;
    if (first > 0) ++layeredFrames_;
    for (const Box& box : boxes) {
        if (first > 0) canvas.copyLayer(box);
        for (size_t i = first; i < shownDrawn_.size(); ++i) {
            const Drawn& d = shownDrawn_[i];
            if (touches(d.bounds, box)) drawCut(canvas, shown_[d.command], d, box);
        }
    }
    canvas.cut(nullptr);
}

}  // namespace engine
