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

// The comparisons are strict, so boxes that merely share an edge do not overlap.
bool overlaps(RectF a, RectF b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

// Each side may overrun by `slack`, so small rounding differences are not reported.
bool inside(RectF in, RectF out, float slack = 1) {
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
           in.y + in.h <= out.y + out.h + slack;
}

// Ordinary alpha blending onto an opaque ground: white at alpha 0.5 over black gives 0.5 in each
// channel.
Color over(Color top, Color under) {
    const float a = std::clamp(top.a, 0.f, 1.f);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

std::string describe(RectF r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
    return s.str();
}

// The walk starts at the object itself, so an object counts as being under itself.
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
    // The corners are tested one pixel inwards, so a box flush with the edge still counts as
    // whole.
    const RectF b = r.screenRect();
    for (Vec2 p : {Vec2{b.x + 1, b.y + 1}, Vec2{b.x + b.w - 1, b.y + 1}, Vec2{b.x + 1, b.y + b.h - 1},
                   Vec2{b.x + b.w - 1, b.y + b.h - 1}})
        if (!r.containsScreenPoint(p)) return false;
    return true;
}

// Scrolled content is cut to its viewport, which is checked in its place.
bool scrolled(const SceneObject& o) {
    // Starts at the parent, so the viewport itself is not counted as scrolled by its own
    // ScrollArea.
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (const auto* sa = p->get<ScrollArea>(); sa && sa->enabled()) return true;
    return false;
}

bool visibleImage(const UiRect& r) {
    const auto* img = r.object().get<UiImage>();
    return img && img->enabled() && img->color.a > 0.05f;
}

// Where a picture leaves room for what is laid on it, as fractions of the picture: the cream inside a
// panel's inner frame line, the band of a title ribbon inside its outline and short of its folds, the
// inside of a notice's gold rim. Taken from the art (panel 512 x 640, ribbon 512 x 128, notice
// 512 x 192), each line's own width kept clear.
struct ArtRoom {
    const char* image;
    const char* what;
    float x0, y0, x1, y1;
};
constexpr ArtRoom kRooms[] = {
    {"panel", "inner frame", 42 / 512.f, 42 / 640.f, 470 / 512.f, 586 / 640.f},
    {"panel_header", "ribbon", 60 / 512.f, 17 / 128.f, 452 / 512.f, 88 / 128.f},
    {"notice_box", "rim", 17 / 512.f, 17 / 192.f, 495 / 512.f, 165 / 192.f},
};

const ArtRoom* roomOf(const SceneObject& o) {
    const auto* img = o.get<UiImage>();
    if (!img || !img->enabled()) return nullptr;
    for (const ArtRoom& a : kRooms)
        if (img->image == a.image) return &a;
    return nullptr;
}

RectF roomRect(const UiRect& r, const ArtRoom& a) {
    const RectF b = r.screenRect();
    return {b.x + b.w * a.x0, b.y + b.h * a.y0, b.w * (a.x1 - a.x0), b.h * (a.y1 - a.y0)};
}

// The nearest picture above `o` (not `o` itself) that leaves room for content.
const SceneObject* roomAbove(const SceneObject& o, const ArtRoom** art) {
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (const ArtRoom* a = roomOf(*p); a && p->get<UiRect>()) {
            *art = a;
            return p;
        }
    return nullptr;
}

bool covers(RectF outer, RectF inner) { return inside(inner, outer, 0); }

// Part of a dialog: on a panel's picture, or that picture itself.
bool onDialog(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (const auto* img = p->get<UiImage>(); img && img->enabled() && img->image == "panel") return true;
    return false;
}

// Ink of a white glyph icon: a picture named icon_..., drawn in its tint.
bool isIcon(const UiRect& r) {
    const auto* img = r.object().get<UiImage>();
    return img && img->enabled() && img->color.a > 0.05f && img->image.rfind("icon_", 0) == 0;
}

// A glyph that does not sit on one of the game's button faces (drawn for their glyphs) but on
// whatever art lies behind it, as the close cross of an advert; a greyed-out control may read faded.
bool bareIcon(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (const auto* b = p->get<UiButton>()) {
            if (!b->enabled() || !b->interactable) return false;
            const auto* face = p->get<UiImage>();
            return !(face && face->image.rfind("button_", 0) == 0);
        }
    return true;
}

}  // namespace

float ScreenCheck::luminance(Color c) {
    // Undoes the sRGB curve first, since the channel weights hold for linear light only. Black
    // gives 0 and white gives 1.
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

float ScreenCheck::contrast(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so argument order does not matter. Equal colours give 1, and
    // white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::vector<Color> ScreenCheck::readFrame() {
    const int w = surface_.width(), h = surface_.height();
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    std::vector<Color> out(size_t(w) * size_t(h));
    // RGBA32 means the bytes lie in the order r, g, b, a on any platform. After a failed read the
    // result still has one entry per pixel, so callers can index it.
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
    std::vector<std::pair<UiImage*, float>> icons;
    for (UiRect* r : list)
        if (isIcon(*r)) {
            UiImage* img = r->object().get<UiImage>();
            icons.push_back({img, img->color.a});
            img->color.a = 0;
        }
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
    for (auto& [img, a] : icons) img->color.a = a;
    SceneRenderer::draw(e, canvas());  // leaves the frame as the player sees it, for savePng()
    const std::vector<Color> shown = readFrame();
    const int fw = surface_.width(), fh = surface_.height();
    auto ratioText = [](float v) {
        std::ostringstream s;
        s.precision(2);
        s << std::fixed << v;
        return s.str();
    };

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
        // A label's own box may be wider than the art it sits on: the drawn text keeps inside the
        // ribbon's band or the panel's inner frame as well.
        const ArtRoom* art = nullptr;
        if (const SceneObject* on = roomAbove(r.object(), &art))
            if (const RectF room = roomRect(*on->get<UiRect>(), *art); !inside(t.bounds, room))
                report(name + " crosses the " + art->what + " of " + on->name() + ": drawn " + describe(t.bounds) +
                       ", room " + describe(room));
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
        if (worst < kMinContrast) report(name + " has contrast " + ratioText(worst) + ":1 against what is behind it");
    }

    for (size_t i = 0; i < list.size(); ++i) {
        const UiRect& r = *list[i];
        const SceneObject& o = r.object();
        const RectF box = r.screenRect();
        const bool visible = visibleImage(r) || (o.get<UiButton>() && o.get<UiButton>()->enabled());
        if (!visible || scrolled(o) || !wholeOnScreen(r)) continue;

        // Whatever is laid on a panel within its inner frame stays clear of the frame line; a
        // piece meant to sit on the rim (a ribbon, a corner close button) has its centre outside.
        const ArtRoom* art = nullptr;
        if (const SceneObject* on = roomAbove(o, &art); on && !roomOf(o)) {
            const RectF room = roomRect(*on->get<UiRect>(), *art);
            const Vec2 c = box.center();
            const bool centredIn = c.x > room.x && c.x < room.x + room.w && c.y > room.y && c.y < room.y + room.h;
            if (centredIn && !inside(box, room))
                report(o.name() + " crosses the " + art->what + " of " + on->name() + ": " + describe(box) + ", room " +
                       describe(room));
        }

        // A ribbon hides what of the screen below it overlaps; a bar or text it hides in part and
        // that reaches past its ends peeks out beside it. (A dialog's own content under another
        // dialog is covered by that dialog as a whole.)
        if (const auto* img = o.get<UiImage>(); img && img->enabled() && img->image == "panel_header") {
            const SceneObject* panelRoot = &o;
            while (panelRoot->parent() && panelRoot->parent()->get<UiRect>()) panelRoot = panelRoot->parent();
            for (size_t j = 0; j < i; ++j) {
                const UiRect& under = *list[j];
                const SceneObject& u = under.object();
                if (isUnder(&u, panelRoot) || scrolled(u) || onDialog(u)) continue;
                const bool drawn = visibleImage(under) || (u.get<UiText>() && !u.get<UiText>()->text.empty());
                const RectF ub = under.screenRect();
                if (!drawn || covers(ub, pa) || !overlaps(ub, box)) continue;
                if (ub.x >= box.x && ub.x + ub.w <= box.x + box.w) continue;
                report(u.name() + " peeks out beside the ribbon of " + panelRoot->name() + ": " + describe(ub) +
                       " under " + describe(box));
            }
        }
    }

    // A notice's labels each have their band in its art: one left empty shows as a blank bar.
    for (const UiRect* r : list) {
        const auto* img = r->object().get<UiImage>();
        if (!img || !img->enabled() || img->image != "notice_box") continue;
        for (const ObjectRef& c : r->object().children())
            if (const SceneObject* co = c.get(); co && co->activeInHierarchy())
                if (const auto* t = co->get<UiText>(); t && t->enabled() && t->text.empty())
                    report(co->name() + " of " + r->object().name() + " is empty: its band shows blank");
    }

    // A bare glyph icon is read as a text is: its ink against what lies behind it.
    for (size_t i = 0; i < list.size(); ++i) {
        const UiRect& r = *list[i];
        if (!isIcon(r) || !wholeOnScreen(r) || !bareIcon(r.object())) continue;
        const RectF b = r.screenRect();
        bool covered = false;
        for (size_t j = i + 1; j < list.size() && !covered; ++j)
            covered = visibleImage(*list[j]) && !isUnder(&list[j]->object(), &r.object()) && overlaps(list[j]->screenRect(), b);
        if (covered) continue;
        const Color ink = r.object().get<UiImage>()->color;
        std::vector<float> ratios;
        const int x0 = std::max(0, int(std::floor(b.x))), y0 = std::max(0, int(std::floor(b.y)));
        const int x1 = std::min(fw, int(std::ceil(b.x + b.w))), y1 = std::min(fh, int(std::ceil(b.y + b.h)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const size_t at = size_t(y) * size_t(fw) + size_t(x);
                const Color a = shown[at], bg = behind[at];
                // Where the icon changed the picture: its strokes and their shadow.
                if (std::max({std::abs(a.r - bg.r), std::abs(a.g - bg.g), std::abs(a.b - bg.b)}) < 0.15f) continue;
                ratios.push_back(contrast(over(ink, bg), bg));
            }
        if (ratios.size() < 16) continue;
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 10, ratios.end());
        if (const float worst = ratios[ratios.size() / 10]; worst < kMinContrast)
            report("icon " + r.object().get<UiImage>()->image + " of " +
                   (r.object().get<UiButton>() || !r.object().parent() ? r.object().name() : r.object().parent()->name()) +
                   " has contrast " +
                   ratioText(worst) + ":1 against what is behind it");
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
