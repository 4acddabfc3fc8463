#include "ScreenCheck.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/physics/BoxCollider.h"
#include "platform/render/MainCamera.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/TextOutline.h"
#include "platform/ui/ui.h"
#include "services/AdScreen.h"

using namespace engine;

namespace {

// The advert banner's strip along the bottom of the play area, in reference units.
constexpr float kBannerStrip = 80;

bool overlaps(RectF a, RectF b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

bool inside(RectF in, RectF out, float slack = 1) {
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
           in.y + in.h <= out.y + out.h + slack;
}

Color over(Color top, Color under) {
    const float a = std::clamp(top.a, 0.f, 1.f);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

std::string describe(RectF r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
    return s.str();
}

bool isUnder(const SceneObject* o, const SceneObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

std::string quoted(const std::string& t) {
    std::string out = "\"";
    for (char c : t) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

// Shown if its whole box is on screen and not cut by a scroll viewport.
bool wholeOnScreen(const UiRect& r) {
    const RectF b = r.screenRect();
    for (Vec2 p : {Vec2{b.x + 1, b.y + 1}, Vec2{b.x + b.w - 1, b.y + 1}, Vec2{b.x + 1, b.y + b.h - 1},
                   Vec2{b.x + b.w - 1, b.y + b.h - 1}})
        if (!r.containsScreenPoint(p)) return false;
    return true;
}

// Scrolled content is cut to its viewport, which is checked in its place.
bool scrolled(const SceneObject& o) {
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (const auto* sa = p->get<ScrollArea>(); sa && sa->enabled()) return true;
    return false;
}

bool visibleImage(const UiRect& r) {
    const auto* img = r.object().get<UiImage>();
    return img && img->enabled() && img->color.a > 0.05f;
}

}  // namespace

float ScreenCheck::luminance(Color c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

float ScreenCheck::contrast(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::vector<Color> ScreenCheck::readFrame() {
    const int w = surface_.width(), h = surface_.height();
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    std::vector<Color> out(size_t(w) * size_t(h));
    if (SDL_RenderReadPixels(canvas().renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, bytes.data(), w * 4) != 0)
        return out;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = Color::fromBytes(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]);
    return out;
}

std::vector<std::string> ScreenCheck::check(Engine& e, const std::string& screen) {
    std::vector<std::string> found;
    auto report = [&](const std::string& what) { found.push_back(screen + ": " + what); };

    texts_.clear();
    canvas().setTextLog(&texts_);
    SceneRenderer::draw(e, canvas());
    canvas().setTextLog(nullptr);
    UiSystem& ui = UiSystem::of(e);
    const std::vector<UiRect*> list = ui.drawList();
    const RectF pa = ui.playArea();
    const float k = ui.unitsToPixels();

    // What lies behind the texts: the same frame with every text see-through.
    struct Saved {
        UiText* text;
        Color color;
        TextOutline* outline;
        Color outlineColor;
    };
    std::vector<Saved> saved;
    for (UiText* t : e.findAll<UiText>()) {
        TextOutline* ol = t->object().get<TextOutline>();
        saved.push_back({t, t->color, ol, ol ? ol->color : Color{}});
        t->color.a = 0;
        if (ol) ol->color.a = 0;
    }
    SceneRenderer::draw(e, canvas());
    const std::vector<Color> behind = readFrame();
    for (const Saved& s : saved) {
        s.text->color = s.color;
        if (s.outline) s.outline->color = s.outlineColor;
    }
    SceneRenderer::draw(e, canvas());  // leaves the frame as the player sees it, for savePng()
    const int fw = surface_.width(), fh = surface_.height();

    std::vector<bool> used(list.size(), false);
    for (const Canvas::DrawnText& t : texts_) {
        size_t at = list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            const UiText* ut = list[i]->object().get<UiText>();
            if (!used[i] && ut && ut->text == t.text && list[i]->screenRect() == t.box) {
                at = i;
                break;
            }
        }
        if (at == list.size()) continue;  // drawn by something other than a text label
        used[at] = true;
        const UiRect& r = *list[at];
        if (!wholeOnScreen(r)) continue;
        const std::string name = quoted(t.text);

        if (!inside(t.bounds, t.inner)) report(name + " leaves its box: drawn " + describe(t.bounds) + ", room " + describe(t.inner));
        if (t.style.sizePx < UiText::kReadableSize * k - 0.5f)
            report(name + " is drawn at " + std::to_string(t.style.sizePx) + " px, below the readable size");

        bool covered = false;
        for (size_t j = at + 1; j < list.size() && !covered; ++j)
            covered = visibleImage(*list[j]) && overlaps(list[j]->screenRect(), t.bounds);
        if (covered) continue;

        std::vector<float> ratios;
        const int x0 = std::max(0, int(std::floor(t.bounds.x))), y0 = std::max(0, int(std::floor(t.bounds.y)));
        const int x1 = std::min(fw, int(std::ceil(t.bounds.x + t.bounds.w)));
        const int y1 = std::min(fh, int(std::ceil(t.bounds.y + t.bounds.h)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color bg = behind[size_t(y) * size_t(fw) + size_t(x)];
                const Color ink = over(t.style.color, bg);
                float c = contrast(ink, bg);
                if (t.style.outline && t.style.outlineWidthPx >= 1)
                    c = std::max(c, contrast(ink, over(t.style.outlineColor, bg)));
                ratios.push_back(c);
            }
        if (ratios.empty()) continue;
        // The worst tenth of the ground may be busy (a highlight on a button face); the rest must hold.
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 10, ratios.end());
        const float worst = ratios[ratios.size() / 10];
        if (worst < kMinContrast) {
            std::ostringstream s;
            s.precision(2);
            s << std::fixed << worst;
            report(name + " has contrast " + s.str() + ":1 against what is behind it");
        }
    }

    const SceneObject* banner = e.find(AdScreen::kBannerName);
    const bool advertUp = e.find(AdScreen::kScreenName) != nullptr;
    const RectF strip{pa.x, pa.y + pa.h - kBannerStrip * k, pa.w, kBannerStrip * k};
    for (const UiRect* r : list) {
        const SceneObject& o = r->object();
        const bool drawn = visibleImage(*r) || (o.get<UiText>() && !o.get<UiText>()->text.empty());
        if (drawn && !scrolled(o) && !inside(r->screenRect(), pa)) report(o.name() + " lies outside the play area " + describe(r->screenRect()));
        if (advertUp || (banner && isUnder(&o, banner))) continue;
        const auto* b = o.get<UiButton>();
        const bool needed = (b && b->enabled() && b->interactable) || (o.get<UiText>() && !o.get<UiText>()->text.empty());
        if (needed && wholeOnScreen(*r) && overlaps(r->screenRect(), strip))
            report(o.name() + " lies under the advert banner " + describe(r->screenRect()));
    }
    if (!advertUp)
        if (MainCamera* cam = MainCamera::current(e))
            for (BoxCollider* c : e.findAll<BoxCollider>()) {
                const SceneObject& o = c->object();
                const Vec3 s = o.lossyScale();
                const Vec3 p = o.position() + Vec3{c->offset().x * s.x, c->offset().y * s.y, 0};
                const Vec2 lo = cam->worldToScreen({p.x - c->size().x * std::abs(s.x) / 2, p.y - c->size().y * std::abs(s.y) / 2});
                const Vec2 hi = cam->worldToScreen({p.x + c->size().x * std::abs(s.x) / 2, p.y + c->size().y * std::abs(s.y) / 2});
                const RectF box{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)};
                if (!c->isSensor() && o.name() == "root") continue;  // the floor under the board
                if (overlaps(box, strip)) report(o.name() + " (a press target) lies under the advert banner " + describe(box));
            }
    return found;
}
