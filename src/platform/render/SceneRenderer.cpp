#include "platform/render/SceneRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/Afterimages.h"
#include "platform/render/Canvas.h"
#include "platform/core/Engine.h"
#include "platform/render/Gui.h"
#include "platform/render/MainCamera.h"
#include "platform/render/SpriteCut.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/TextOutline.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Language.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"

namespace engine {

namespace {

// Everything is kept inside the play area, scroll viewports narrow it further.
void setCut(Canvas& canvas, RectF r) { canvas.cut(&r); }

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

RectF intersect(RectF a, RectF b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

bool overlaps(RectF a, RectF b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

bool covers(RectF outer, RectF inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
           outer.y + outer.h >= inner.y + inner.h;
}

Color imageTint(const UiRect& r, SceneObject& o, const UiImage& img) {
    Color tint = img.color;
    tint.a *= r.drawnAlpha();
    if (auto* b = o.get<UiButton>(); b && b->pressed()) tint = multiply(tint, b->pressedTint);
    return tint;
}

}  // namespace

const std::vector<SceneRenderer::SpriteHolder>& SceneRenderer::spriteHolders(Engine& e) {
    // Most objects carry no sprite: the ones that do are found again only when components were
    // attached or trees spawned or moved (components stay on their object until it dies, and a dead
    // one no longer resolves). Kept in creation order, which settles ties of the depth sort.
    static std::vector<SpriteHolder> holders;
    static uint32_t engineSerial = 0;
    static uint64_t structureSerial = ~0ull;
    if (engineSerial != e.serial() || structureSerial != SceneObject::structureSerial()) {
        engineSerial = e.serial();
        structureSerial = SceneObject::structureSerial();
        holders.clear();
        e.forEachLive([](SceneObject& o) {
            if (o.isTemplate() || !o.get<SpriteDisplay>()) return false;
            SpriteHolder h{o.id(), {}};
            for (const auto& c : o.components())
                if (auto* s = dynamic_cast<SpriteDisplay*>(c.get())) h.sprites.push_back(s);
            holders.push_back(std::move(h));
            return false;
        });
    }
    return holders;
}

const UiImage* SceneRenderer::coverImage(const UiRect& r, RectF pa) {
    SceneObject& o = r.object();
    auto* img = o.get<UiImage>();
    if (!img || !img->enabled() || !(r.cut_ == pa) || r.angle_ != 0 || !covers(r.screenRect(), pa)) return nullptr;
    if (std::abs(r.scale_.x) < 1 || std::abs(r.scale_.y) < 1) return nullptr;
    if (img->style.fillMethod != ImageStyle::FillMethod::None && img->style.fillAmount < 1) return nullptr;
    if (imageTint(r, o, *img).a < 1) return nullptr;
    return img;
}

int SceneRenderer::lastCover(Canvas& canvas, const std::vector<UiRect*>& list, RectF pa) {
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        const UiRect& r = *list[i];
        const UiImage* img = coverImage(r, pa);
        if (!img) continue;
        if (img->image.empty()) {
            canvas.setCover({});
            return i;
        }
        const int opaque = canvas.textures().opaqueArt(img->image);
        if (opaque == 0) continue;
        // Coming up, its raster may take the place of what it hides.
        if (canvas.cover() != img->image) canvas.hideLastPicture();
        if (canvas.textures().get(img->image, r.screenRect().w, r.screenRect().h).opaque) {
            canvas.setCover(img->image);
            return i;
        }
    }
    canvas.setCover({});
    return -1;
}

void SceneRenderer::draw(Engine& e, Canvas& canvas) {
    UiSystem& ui = UiSystem::of(e);
    const RectF pa = canvas.playArea();
    ui.setPlayArea(pa);

    canvas.setScene(e.activeScene());
    canvas.clear(canvas.rasterPolicy().transparentBands ? Color::black().withAlpha(0) : Color::black());
    setCut(canvas, pa);
    MainCamera* cam = MainCamera::current(e);

    ui.layout(e);
    const int cover = canvas.rasterPolicy().windowArt ? lastCover(canvas, ui.drawList(), pa) : -1;
    // Nothing shows of the camera's picture under a cover.
    bool backdropNeeded = cover < 0;
    if (cam && cover < 0) drawSprites(e, canvas, *cam, pa, backdropNeeded);
    if (backdropNeeded) canvas.rect(pa, cam ? cam->clearColor : Color::black());
    drawUi(e, canvas, pa, cover < 0 ? 0 : static_cast<size_t>(cover));
    setCut(canvas, pa);
    drawGui(e, canvas, pa);
    canvas.cut(nullptr);
    Afterimages::of(e).sceneFade(canvas);
}

void SceneRenderer::drawSprites(Engine& e, Canvas& canvas, MainCamera& cam, RectF pa, bool& backdropNeeded) {
    const Camera view = cam.camera();
    const float ppu = view.pixelsPerUnit(pa);
    // With its depth worked out once: the sort would walk the object's parents at every comparison.
    struct Placed {
        SpriteDisplay* sprite;
        int order;
        float z;
    };
    static std::vector<Placed> sprites_;  // reused between frames
    sprites_.clear();
    for (const SpriteHolder& held : spriteHolders(e)) {
        SceneObject* o = e.resolve(held.object);
        if (!o || !o->activeInHierarchy()) continue;
        float z = 0;
        bool placed = false;
        for (SpriteDisplay* s : held.sprites)
            if (s->visible()) {
                if (!placed) z = o->position().z, placed = true;
                sprites_.push_back({s, s->sortingOrder, z});
            }
    }
    std::stable_sort(sprites_.begin(), sprites_.end(), [](const Placed& a, const Placed& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.z > b.z;
    });
    RectF spriteCut = pa;
    for (const Placed& placed : sprites_) {
        SpriteDisplay* s = placed.sprite;
        SceneObject& o = s->object();
        RectF want = pa;
        if (const SpriteCut* c = SpriteCut::above(o)) {
            const Vec3 cp = c->object().position();
            const Vec2 lo = view.worldToScreen({cp.x + c->offset.x - c->size.x / 2, cp.y + c->offset.y - c->size.y / 2}, pa);
            const Vec2 hi = view.worldToScreen({cp.x + c->offset.x + c->size.x / 2, cp.y + c->offset.y + c->size.y / 2}, pa);
            want = intersect(pa, {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)});
            if (want.w <= 0 || want.h <= 0) continue;
        }
        Vec3 p = o.position();
        Vec3 sc = o.lossyScale();
        Vec2 at = view.worldToScreen({p.x, p.y}, pa);
        float w = std::abs(s->size.x * sc.x) * ppu, h = std::abs(s->size.y * sc.y) * ppu;
        const float reach = std::max(w, h) * 1.5f;  // covers any rotation
        if (!overlaps(RectF::centeredAt(at, reach, reach), pa)) continue;
        RectF dst = RectF::centeredAt(at, w, h);
        ImageStyle style;
        style.flipX = s->flipX != (sc.x < 0);
        style.brighten = s->brighten;
        // Shrunk by its own scale (a banner or a popup on its way in), a sprite is drawn from the
        // raster of its full size, as a shrunk UI image is: not from a raster of each size it passes.
        if (const float own = std::max(std::abs(o.localScale.x), std::abs(o.localScale.y)); own > 0 && own < 1)
            style.drawnScale = own;
        if (backdropNeeded) {
            // The camera's colour is only seen where the first sprite leaves gaps.
            const bool covers = want == pa && o.rotation() == 0 && s->color.a >= 1 && dst.x <= pa.x && dst.y <= pa.y &&
                                dst.x + dst.w >= pa.x + pa.w && dst.y + dst.h >= pa.y + pa.h;
            // Asked of the raster held, not looked up: a backdrop whose pixels the frame recorder keeps
            // need not hold its raster for this alone.
            int opaque = covers ? canvas.textures().heldOpaque(s->image, w, h) : 0;
            if (opaque < 0) opaque = canvas.textures().opaqueArt(s->image);
            if (opaque < 0) opaque = canvas.textures().get(s->image, w, h).opaque ? 1 : 0;
            if (opaque == 0) canvas.rect(pa, cam.clearColor);
            backdropNeeded = false;
        }
        if (!(want == spriteCut)) {
            spriteCut = want;
            setCut(canvas, want);
        }
        canvas.image(s->image, dst, o.rotation(), s->color, style);
    }
    if (!(spriteCut == pa)) setCut(canvas, pa);
}

void SceneRenderer::drawUi(Engine& e, Canvas& canvas, RectF pa, size_t first) {
    UiSystem& ui = UiSystem::of(e);
    const float k = ui.unitsToPixels();
    RectF cut = pa;
    const std::vector<UiRect*>& list = ui.drawList();
    Afterimages& after = Afterimages::of(e);
    after.beginUi(canvas, pa, list, first);
    for (size_t i = first; i < list.size(); ++i) {
        UiRect* r = list[i];
        after.item(canvas, list, i, cut);
        if (!(r->cut_ == cut)) {
            cut = r->cut_;
            setCut(canvas, cut);
        }
        if (cut.w <= 0 || cut.h <= 0) continue;
        SceneObject& o = r->object();
        const RectF box = r->screenRect();
        const float reach = std::max(box.w, box.h);
        if (!overlaps(RectF::centeredAt(box.center(), reach, reach), cut)) continue;
        if (auto* img = o.get<UiImage>(); img && img->enabled()) drawUiImage(canvas, *r, *img);
        if (auto* t = o.get<UiText>(); t && t->enabled() && !t->text.empty()) drawUiText(e, canvas, *r, *t, k);
    }
    after.endUi(canvas);
}

void SceneRenderer::drawUiImage(Canvas& canvas, UiRect& r, const UiImage& img) {
    SceneObject& o = r.object();
    const RectF box = r.screenRect();
    const Color tint = imageTint(r, o, img);
    if (!img.image.empty()) {
        ImageStyle style = img.style;
        if (auto* b = o.get<UiButton>(); b && b->hovered() && !b->pressed()) style.brighten = b->hoverBrighten;
        const float s = std::max(std::abs(r.scale_.x), std::abs(r.scale_.y));
        if (s > 0 && s < 1) style.drawnScale = s;
        canvas.image(img.image, box, r.angle_, tint, style);
        return;
    }
    // A plain colour, filled in part from one side when the style says so.
    const ImageStyle& st = img.style;
    if (st.fillMethod == ImageStyle::FillMethod::None || st.fillAmount >= 1) {
        canvas.rect(box, tint);
    } else if (st.fillMethod == ImageStyle::FillMethod::Horizontal) {
        float w = box.w * st.fillAmount;
        bool fromRight = st.fillOrigin == ImageStyle::Right;
        canvas.rect({fromRight ? box.x + box.w - w : box.x, box.y, w, box.h}, tint);
    } else if (st.fillMethod == ImageStyle::FillMethod::Vertical) {
        float h = box.h * st.fillAmount;
        bool fromTop = st.fillOrigin == ImageStyle::Top;
        canvas.rect({box.x, fromTop ? box.y : box.y + box.h - h, box.w, h}, tint);
    } else if (st.fillAmount > 0) {
        canvas.rect(box, tint);
    }
}

void SceneRenderer::drawUiText(Engine& e, Canvas& canvas, UiRect& r, const UiText& t, float k) {
    SceneObject& o = r.object();
    const float s = std::abs(r.scale_.y);
    // Shrunk (a popup on its way in), the style keeps its full sizes and says how far down it is
    // drawn.
    const bool shrunk = s > 0 && s < 1;
    const float f = shrunk ? 1.f : s;
    TextStyle style;
    style.sizePx = t.fontSize * k * f;
    style.color = t.color;
    style.color.a *= r.drawnAlpha();
    style.hAlign = t.hAlign;
    style.vAlign = t.vAlign;
    style.bold = t.bold;
    style.marginPx = t.margin * k * f;
    style.minSizePx = t.shrinkLimit() * k * f;
    if (shrunk) style.drawnScale = s;
    if (auto* ol = o.get<TextOutline>(); ol && ol->enabled()) {
        style.outline = true;
        style.outlineColor = ol->color;
        style.outlineColor.a *= r.drawnAlpha();
        style.outlineWidthPx = std::max(1.f, ol->width * k * f);
    }
    if (t.fontSize * k * s >= 1) canvas.text(e.state<Language>().show(t.text), r.screenRect(), style);
}

void SceneRenderer::drawGui(Engine& e, Canvas& canvas, RectF pa) {
    e.gui().begin();
    e.guiPass();
    for (const Gui::Overlay& ov : e.gui().sorted()) {
        if (ov.frameWidth > 0) {
            const RectF& b = ov.box;
            const float w = ov.frameWidth;
            canvas.rect({b.x - w, b.y - w, b.w + 2 * w, w}, ov.tint);
            canvas.rect({b.x - w, b.y + b.h, b.w + 2 * w, w}, ov.tint);
            canvas.rect({b.x - w, b.y, w, b.h}, ov.tint);
            canvas.rect({b.x + b.w, b.y, w, b.h}, ov.tint);
        } else if (ov.image.empty()) {
            canvas.rect(pa, ov.tint);
        } else {
            canvas.image(ov.image, pa, 0, ov.tint);
        }
    }
}

bool SceneRenderer::prepareFirstPicture(Engine& e, Canvas& canvas) {
    if (!canvas.textures().windowMode()) return false;
    struct Shown {
        const std::string* asset;
        RectF dst;
        Color tint;
        ImageStyle style;
    };
    std::vector<Shown> shown;
    const RectF pa = canvas.playArea();
    UiSystem& ui = UiSystem::of(e);
    ui.setPlayArea(pa);
    ui.layout(e);
    const std::vector<UiRect*>& list = ui.drawList();
    // What draw() will draw: the sprites as drawSprites() places them, unless the UI covers them, then
    // the UI images from the cover on, as drawUi() and drawUiImage() do.
    auto addUi = [&](size_t i, std::vector<Shown>& to) {
        UiRect& r = *list[i];
        const RectF cut = r.cut_, box = r.screenRect();
        const float reach = std::max(box.w, box.h);
        if (cut.w <= 0 || cut.h <= 0 || !overlaps(RectF::centeredAt(box.center(), reach, reach), cut)) return;
        const auto* img = r.object().get<UiImage>();
        if (!img || !img->enabled() || img->image.empty()) return;
        ImageStyle style = img->style;
        const float s = std::max(std::abs(r.scale_.x), std::abs(r.scale_.y));
        if (s > 0 && s < 1) style.drawnScale = s;
        to.push_back({&img->image, box, imageTint(r, r.object(), *img), style});
    };
    int cover = -1;
    if (canvas.rasterPolicy().windowArt) {
        // Whether a full-screen image hides what lies under it is known once it is rasterised, which
        // lastCover() does to find out: art not seen yet is started on the worker first, and what is
        // drawn over it, shown whatever lies under it, is made here meanwhile.
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
            const UiImage* img = coverImage(*list[i], pa);
            if (!img) continue;
            const RectF box = list[i]->screenRect();
            if (!img->image.empty() && canvas.textures().opaqueArt(img->image) < 0 &&
                canvas.textures().prefetch(img->image, box.w, box.h)) {
                std::vector<Shown> over;
                for (size_t j = static_cast<size_t>(i) + 1; j < list.size(); ++j) addUi(j, over);
                for (const Shown& s : over) canvas.prepareImage(*s.asset, s.dst, s.tint, s.style, false);
            }
            break;
        }
        cover = lastCover(canvas, list, pa);
    }
    if (MainCamera* cam = MainCamera::current(e); cam && cover < 0) {
        const Camera view = cam->camera();
        const float ppu = view.pixelsPerUnit(pa);
        e.forEachLive([&](SceneObject& o) {
            if (o.isTemplate() || !o.get<SpriteDisplay>() || !o.activeInHierarchy()) return false;
            for (const auto& c : o.components()) {
                auto* sp = dynamic_cast<SpriteDisplay*>(c.get());
                if (!sp || !sp->visible() || sp->image.empty()) continue;
                const Vec3 p = o.position(), sc = o.lossyScale();
                const Vec2 at = view.worldToScreen({p.x, p.y}, pa);
                const float w = std::abs(sp->size.x * sc.x) * ppu, h = std::abs(sp->size.y * sc.y) * ppu;
                const float reach = std::max(w, h) * 1.5f;
                if (overlaps(RectF::centeredAt(at, reach, reach), pa))
                    shown.push_back({&sp->image, RectF::centeredAt(at, w, h), sp->color, {}});
            }
            return false;
        });
    }
    for (size_t i = cover < 0 ? 0 : static_cast<size_t>(cover); i < list.size(); ++i) addUi(i, shown);
    if (shown.empty()) return false;
    auto area = [](const Shown& s) { return s.dst.w * s.dst.h; };
    std::stable_sort(shown.begin(), shown.end(), [&](const Shown& a, const Shown& b) { return area(a) > area(b); });
    // Small art is quicker made here than waited for: without a large piece nothing is queued.
    const bool ahead = area(shown.front()) * 8 >= pa.w * pa.h &&
                       canvas.prepareImage(*shown.front().asset, shown.front().dst, shown.front().tint,
                                           shown.front().style, true);
    if (!ahead) {
        for (const Shown& s : shown) canvas.prepareImage(*s.asset, s.dst, s.tint, s.style, false);
        return false;
    }
    // The rest is queued behind it, larger first, and taken from the small end here: what the worker has
    // not started yet is made on this thread, what it has is waited for, so both share the work and meet
    // in the middle.
    for (auto it = shown.begin() + 1; it != shown.end(); ++it)
        canvas.prepareImage(*it->asset, it->dst, it->tint, it->style, true);
    for (auto it = shown.rbegin(); it + 1 != shown.rend(); ++it)
        canvas.prepareImage(*it->asset, it->dst, it->tint, it->style, false);
    return true;
}

int SceneRenderer::prefetchHidden(Engine& e, Canvas& canvas) {
    TextureCache& textures = canvas.textures();
    if (!textures.windowMode()) return 0;
    int queued = 0;
    UiSystem::of(e).forEachPlaced(e, [&](UiRect& r, bool shown) {
        const auto* img = r.object().get<UiImage>();
        if (!img || (shown && img->laterImages.empty())) return;
        RectF box = r.screenRect();
        // As drawn: a popup shrunk on its way in is served from its full-size raster.
        const float s = std::max(std::abs(r.scale_.x), std::abs(r.scale_.y));
        if (s > 0 && s < 1) box.w /= s, box.h /= s;
        if (box.w < 1 || box.h < 1) return;
        const bool whole = img->style.fillMethod == ImageStyle::FillMethod::Radial360 && img->style.fillAmount < 1;
        if (!shown && !img->image.empty() && textures.prefetch(img->image, box.w, box.h, whole)) ++queued;
        for (const std::string& later : img->laterImages)
            if (!later.empty() && textures.prefetch(later, box.w, box.h, whole)) ++queued;
    });
    return queued;
}

}  // namespace engine
