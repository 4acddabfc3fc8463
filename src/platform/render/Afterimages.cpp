/*
 * Records the drawing calls of UI elements that can fade out, and replays the last recording,
 * fainter and smaller, once an element is closing. Each drawing runs beginUi(), then item() before
 * each entry, then endUi(), which swaps the new recordings in for the old. All recordings of a
 * drawing share one stream of calls, and a stack of open elements tells where each begins and
 * which calls shrink. The scene change is separate: poll() notes its time and sceneFade() draws
 * the picture the canvas kept.
 */
#include "platform/render/Afterimages.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Canvas.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {

// An object counts as within itself; a null object is within nothing.
bool within(const SceneObject& outer, const SceneObject* o) {
    for (; o; o = o->parent())
        if (o == &outer) return true;
    return false;
}

// Eased at both ends: the picture is seen leaving for the whole of its short time, and goes
// without a jump at either end.
float ease(float p) {
    // A quarter of the way in time gives 0.0625 * 2.5 = 0.156 of the way in effect; halfway gives
    // exactly 0.5.
    p = std::clamp(p, 0.f, 1.f);
    return p * p * (3 - 2 * p);
}

}  // namespace

Afterimages& Afterimages::of(Engine& e) {
    if (auto* s = e.system<Afterimages>()) return *s;
    return e.addSystem<Afterimages>(e);
}

// Starting from the active scene keeps the first poll() from taking it for a change and starting a
// fade.
Afterimages::Afterimages(Engine& e) : engine_(e), scene_(e.activeScene()) {}

void Afterimages::poll() {
    if (engine_.activeScene() != scene_) {
        scene_ = engine_.activeScene();
        // Unscaled time lets the fade run on while game time is slowed or stopped.
        sceneAt_ = engine_.clock().unscaledTime;
        pictures_.clear();  // the old scene's picture fades out whole
    }
    if (sceneFadeAlpha() > 0) wakeNextFrame();
}

float Afterimages::sceneFadeAlpha() const {
    // Halfway through the 0.25 seconds, at 0.125, p is 0.5 and the alpha 0.5. The initial sceneAt_
    // lies so far back that no fade shows.
    const float p = static_cast<float>((engine_.clock().unscaledTime - sceneAt_) / kSceneFadeSeconds);
    return p >= 1 ? 0 : 1 - ease(p);
}

bool Afterimages::fading() const {
    if (sceneFadeAlpha() > 0) return true;
    // Only looks the system up, where UiSystem::of() in beginUi() may be used to get one; without
    // it there are no ghosts.
    const UiSystem* ui = engine_.system<UiSystem>();
    return ui && !ui->closing().empty();
}

void Afterimages::beginUi(Canvas&, RectF playArea, const std::vector<UiRect*>& list, size_t first) {
    playArea_ = playArea;
    copy_.clearKept();
    partOf_.clear();
    parts_.clear();
    open_.clear();
    captured_.clear();
    capturing_ = false;
    // A copy, so that its indexes keep matching ghostDrawn_ through the whole drawing. hideUnder()
    // needs both and therefore comes last.
    closing_ = UiSystem::of(engine_).closing();
    ghostDrawn_.assign(closing_.size(), false);
    hideUnder(list, first);
}

void Afterimages::hideUnder(const std::vector<UiRect*>& list, size_t first) {
    // What the list does not draw lies under a picture that covers the whole play area, and so do
    // the ghosts that stood among it.
    for (size_t i = 0; i < first && i < list.size(); ++i) {
        const ObjectRef r(&list[i]->object());
        for (size_t c = 0; c < closing_.size(); ++c)
            if (const Picture* p = find(closing_[c].root); p && p->follower == r) ghostDrawn_[c] = true;
    }
}

const Afterimages::Picture* Afterimages::find(const ObjectRef& root) const {
    for (const Picture& p : pictures_)
        if (p.root == root) return &p;
    return nullptr;
}

// Gives the calls kept since the last mark to the innermost open part, or to -1 if none is open.
// With 5 marked and 8 kept, only the last 3 are filled in. It must run before open_ changes, or
// calls would go to the wrong part.
void Afterimages::markCalls() {
    int part = -1;
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if (!it->root) {
            part = it->part;
            break;
        }
    partOf_.resize(copy_.kept().size(), part);
}

void Afterimages::item(Canvas& canvas, const std::vector<UiRect*>& list, size_t i, RectF cut) {
    markCalls();
    UiRect& r = *list[i];
    SceneObject& o = r.object();
    const ObjectRef ref(&o);
    // Ends each open element that does not contain this entry, innermost first. An element whose
    // object is gone ends as well. This entry becomes the follower, the place in the list where
    // the ghost is later drawn.
    while (!open_.empty()) {
        const SceneObject* outer = open_.back().obj.get();
        if (outer && within(*outer, &o)) break;
        close(open_.back(), ref);
        open_.pop_back();
    }
    drawGhostsBefore(canvas, &ref, cut);
    const bool inPicture = std::any_of(open_.begin(), open_.end(), [](const Open& x) { return x.root; });
    // The root goes on the stack before its own part, so the part is popped first. Nested pictures
    // share the stream, each from its own start.
    if (r.fadeOutSeconds > 0) open_.push_back({ref, true, copy_.kept().size(), cut, -1});
    if (r.fadeOutScale != 1 && (inPicture || r.fadeOutSeconds > 0)) {
        parts_.push_back({ref, r.screenRect().center(), r.fadeOutScale});
        open_.push_back({ref, false, copy_.kept().size(), cut, static_cast<int>(parts_.size()) - 1});
    }
    capturing_ = std::any_of(open_.begin(), open_.end(), [](const Open& x) { return x.root; });
    canvas.setCopy(capturing_ ? &copy_ : nullptr);
}

void Afterimages::close(const Open& o, ObjectRef follower) {
    if (!o.root) return;
    markCalls();
    Picture p;
    p.root = o.obj;
    p.follower = follower;
    p.playArea = playArea_;
    const std::vector<FrameRecorder::Command>& calls = copy_.kept();
    p.calls.reserve(calls.size() - o.from + 1);
    // The cut was set before copying began, so it is put in front as a call of its own. The extra
    // -1 below keeps partOf in step with calls.
    p.calls.push_back({.kind = FrameRecorder::Command::Kind::Cut, .r = o.cut});
    p.calls.insert(p.calls.end(), calls.begin() + static_cast<std::ptrdiff_t>(o.from), calls.end());
    p.partOf.push_back(-1);
    p.partOf.insert(p.partOf.end(), partOf_.begin() + static_cast<std::ptrdiff_t>(o.from), partOf_.end());
    // The whole list is copied, since partOf holds indexes into it.
    p.parts = parts_;
    captured_.push_back(std::move(p));
}

void Afterimages::endUi(Canvas& canvas) {
    markCalls();
    while (!open_.empty()) {
        close(open_.back(), ObjectRef());
        open_.pop_back();
    }
    canvas.setCopy(nullptr);
    capturing_ = false;
    // Draws the ghosts whose follower did not turn up, on top of the list. It has to come before
    // the erasing below, which may remove their pictures.
    drawGhostsBefore(canvas, nullptr, playArea_);
    // Kept: what was drawn now, and what is fading; an element hidden longer ago has no ghost left.
    std::erase_if(pictures_, [&](const Picture& p) {
        if (std::any_of(captured_.begin(), captured_.end(), [&](const Picture& c) { return c.root == p.root; }))
            return true;
        const bool gone =
            std::none_of(closing_.begin(), closing_.end(), [&](const UiSystem::Closing& c) { return c.root == p.root; });
        // Only a picture with an image or text reports its end; one made of plain rectangles goes
        // silently.
        if (gone && !std::none_of(p.calls.begin(), p.calls.end(), [](const FrameRecorder::Command& c) {
                return c.kind == FrameRecorder::Command::Kind::Image || c.kind == FrameRecorder::Command::Kind::Text;
            }))
            ghostEnded_ = true;
        return gone;
    });
    for (Picture& p : captured_) pictures_.push_back(std::move(p));
    captured_.clear();
    copy_.clearKept();
}

void Afterimages::drawGhostsBefore(Canvas& canvas, const ObjectRef* follower, RectF cut) {
    bool drew = false;
    for (size_t c = 0; c < closing_.size(); ++c) {
        if (ghostDrawn_[c]) continue;
        const Picture* p = find(closing_[c].root);
        if (!p || (follower && !(p->follower == *follower))) continue;
        // Marked even if the play area differs, so it is not looked at again in this drawing.
        ghostDrawn_[c] = true;
        if (!(p->playArea == playArea_)) continue;  // drawn for another output
        // Copying stops first, or the ghost would be recorded into the picture of an element still
        // open.
        if (!drew) canvas.setCopy(nullptr);
        drew = true;
        drawGhost(canvas, *p, closing_[c].progress);
    }
    if (!drew) return;
    // The ghost's calls set cuts of their own, so the entry's cut is put back.
    canvas.cut(&cut);
    if (capturing_) canvas.setCopy(&copy_);
}

void Afterimages::drawGhost(Canvas& canvas, const Picture& p, float progress) {
    using K = FrameRecorder::Command::Kind;
    const float eased = ease(progress);
    const float fade = 1 - eased;
    std::vector<float> shrink(p.parts.size());
    for (size_t i = 0; i < p.parts.size(); ++i) {
        const SceneObject* o = p.parts[i].obj.get();
        const UiRect* r = o ? o->get<UiRect>() : nullptr;
        // With a scale of 0.9 and eased at 0.5 this is 1 - 0.1 * 0.5 = 0.95. The element's present
        // scale is used while it exists, else the recorded one.
        shrink[i] = 1 - (1 - (r ? r->fadeOutScale : p.parts[i].scale)) * eased;
    }
    for (size_t k = 0; k < p.calls.size(); ++k) {
        const FrameRecorder::Command& c = p.calls[k];
        const int part = p.partOf[k];
        const float s = part >= 0 ? shrink[static_cast<size_t>(part)] : 1.f;
        const Vec2 at = part >= 0 ? p.parts[static_cast<size_t>(part)].centre : Vec2{};
        auto scaled = [&](RectF r) -> RectF {
            if (s == 1) return r;
            // Pulls the rectangle towards the part's centre: with the centre at 100 and s at 0.5,
            // an x of 80 becomes 90.
            return {at.x + (r.x - at.x) * s, at.y + (r.y - at.y) * s, r.w * s, r.h * s};
        };
        switch (c.kind) {
        case K::Cut: {
            const RectF r = scaled(c.r);
            canvas.cut(&r);
            break;
        }
        case K::NoCut: canvas.cut(nullptr); break;
        case K::Rect: canvas.rect(scaled(c.r), c.color.withAlpha(c.color.a * fade)); break;
        case K::Image: {
            ImageStyle style = c.image;
            // Multiplied into a scale the call already had, where zero or less counts as 1. The
            // canvas can then work from the full-size art instead of making a new raster for each
            // step.
            if (s < 1) style.drawnScale = (style.drawnScale > 0 ? style.drawnScale : 1.f) * s;
            canvas.image(c.str, scaled(c.r), c.angle, c.color.withAlpha(c.color.a * fade), style);
            break;
        }
        case K::Text: {
            TextStyle style = c.text;
            if (s < 1) style.drawnScale = (style.drawnScale > 0 ? style.drawnScale : 1.f) * s;
            style.color.a *= fade;
            style.outlineColor.a *= fade;
            canvas.text(c.str, scaled(c.r), style);
            break;
        }
        // The canvas does not send these two kinds to a copy, so there is nothing to replay.
        case K::Clear:
        case K::Picture: break;
        }
    }
}

void Afterimages::sceneFade(Canvas& canvas) {
    const float a = sceneFadeAlpha();
    if (a <= 0) {
        // Frees the texture as soon as the fade is over.
        canvas.dropKeptPicture();
        return;
    }
    // A cut left by the UI would otherwise crop the old scene's picture.
    canvas.cut(nullptr);
    canvas.keptPicture(a);
}

}  // namespace engine
