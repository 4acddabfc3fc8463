#include "platform/render/Canvas.h"
#include "platform/render/TurnGrain.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/render/FrameRecorder.h"
#include "platform/render/ImageLibrary.h"
#include "platform/render/PixelBlend.h"
#include "platform/storage/OutputFile.h"
#include "platform/storage/Log.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

void setDrawColor(SDL_Renderer* r, Color c) {
    SDL_SetRenderDrawColor(r, Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), Color::toByte(c.a));
}

void modulate(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b));
    SDL_SetTextureAlphaMod(t, Color::toByte(c.a));
}

std::vector<std::string_view> splitLines(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t nl = s.find('\n', start);
        std::string_view line = s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace

Canvas::Canvas(SDL_Renderer* renderer)
    : renderer_(renderer),
      textures_(std::make_unique<TextureCache>(renderer, memory_)),
      texts_(std::make_unique<TextCache>(renderer, memory_)) {
    makeTurnedArt();
}

Canvas::~Canvas() {
    dropLayer();
    if (kept_) SDL_DestroyTexture(kept_);
}

RectF Canvas::onPixels(RectF r) const {
    // The software renderer cuts a drawing's corner and size to whole pixels (towards zero) before it
    // draws: cut here, a picture that drifts by fractions of a pixel (settling tiles) records the
    // same calls until it has moved a whole pixel, and draws exactly as it did.
    if (!turned_) return r;
    return {std::trunc(r.x), std::trunc(r.y), std::trunc(r.w), std::trunc(r.h)};
}

void Canvas::makeTurnedArt() {
    // The software renderer turns a picture by resampling all of it on every draw; a GPU does not
    // need the help, and headless pictures draw as they always have.
    turned_.reset();
    SDL_RendererInfo info;
    if (policy_.windowArt && renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && std::strcmp(info.name, "software") == 0 &&
        (info.flags & SDL_RENDERER_TARGETTEXTURE))
        turned_ = std::make_unique<TurnedArt>(renderer_, memory_);
}

void Canvas::setRenderer(SDL_Renderer* renderer) {
    dropLayer();  // it belongs to the old renderer
    auto folder = textures_->folder();
    textures_ = std::make_unique<TextureCache>(renderer, memory_);
    textures_->setFolder(folder);
    texts_ = std::make_unique<TextCache>(renderer, memory_);
    textures_->setPolicy(policy_);
    renderer_ = renderer;
    kept_ = nullptr;  // went with the old renderer
    makeTurnedArt();
}

void Canvas::setRasterPolicy(const RasterPolicy& policy) {
    const bool art = policy.windowArt != policy_.windowArt;
    policy_ = policy;
    textures_->setPolicy(policy);
    if (art) makeTurnedArt();
}

void Canvas::setWindowMode(bool on) {
    policy_.windowArt = on;
    textures_->setWindowMode(on);
    makeTurnedArt();
}

int Canvas::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Canvas::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

RectF Canvas::playAreaFor(float outW, float outH) {
    if (outW <= 0 || outH <= 0) return {};
    float w = outW, h = outH;
    if (outW / outH > kPlayAspect)
        w = outH * kPlayAspect;
    else
        h = outW / kPlayAspect;
    return {(outW - w) * 0.5f, (outH - h) * 0.5f, w, h};
}

RectF Canvas::playArea() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return playAreaFor(static_cast<float>(w), static_cast<float>(h));
}

void Canvas::clear(Color c) {
    using K = FrameRecorder::Command::Kind;
    if (recorder_) return recorder_->keep({.kind = K::Clear, .color = c});
    beginPicture();
    setDrawColor(renderer_, c);
    SDL_RenderClear(renderer_);
}

void Canvas::fillPixels(const Footprint::Box& b, Color c) {
    const SDL_Rect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    setDrawColor(renderer_, c);
    SDL_RenderFillRect(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (cutting_) {
        const SDL_Rect cr{static_cast<int>(cut_.x), static_cast<int>(cut_.y), static_cast<int>(cut_.w),
                          static_cast<int>(cut_.h)};
        SDL_RenderSetClipRect(renderer_, &cr);
    }
}

bool Canvas::drawLayer(const std::function<void()>& draw) {
    const int w = width(), h = height();
    if (!renderer_ || w <= 0 || h <= 0) return false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) return false;
    if (layer_ && (layerW_ != w || layerH_ != h)) dropLayer();
    if (!layer_) {
        // In the output's own format, so that what is drawn into it blends as it would on the output
        // and copying it back moves the pixels as they are.
        // Bands kept transparent need the alpha an opaque window format lacks.
        const uint32_t format = policy_.outputFormat && !policy_.transparentBands
                                    ? policy_.outputFormat
                                    : static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888);
        // It counts against the budget as the art does: art it stands in for goes, and art drawn
        // seldom makes way for it.
        memory_->reserve(4ull * w * h);
        layer_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!layer_) return false;
        memory_->made(4ull * w * h);
        SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
        layerW_ = w, layerH_ = h;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    cutting_ = false;
    if (SDL_SetRenderTarget(renderer_, layer_) != 0) {
        dropLayer();
        return false;
    }
    draw();
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    cutting_ = false;
    return true;
}

bool Canvas::roomForLayer() {
    if (layer_) return true;
    const size_t bytes = 4ull * std::max(width(), 0) * std::max(height(), 0);
    memory_->reserve(bytes);
    return memory_->bytes() + bytes <= memory_->budget();
}

void Canvas::copyLayer(const Footprint::Box& b) {
    if (!layer_) return;
    const SDL_Rect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, layer_, &r, &r);
    const bool wasCut = cutting_;
    cutting_ = false;
    count(static_cast<float>(r.w), static_cast<float>(r.h));
    cutting_ = wasCut;
    if (cutting_) {
        const SDL_Rect cr{static_cast<int>(cut_.x), static_cast<int>(cut_.y), static_cast<int>(cut_.w),
                          static_cast<int>(cut_.h)};
        SDL_RenderSetClipRect(renderer_, &cr);
    }
}

void Canvas::dropLayer() {
    if (layer_) {
        SDL_DestroyTexture(layer_);
        memory_->destroyed(layerBytes());
    }
    layer_ = nullptr;
    layerW_ = layerH_ = 0;
}

void Canvas::beginPicture() {
    ++frame_;
    if (turned_) turned_->setFrame(frame_);
    memory_->setFrame(frame_);
    textures_->setFrame(frame_);
    texts_->setFrame(frame_);
    stats_ = {};
    const bool wasClipped = cutting_;
    cutting_ = false;
    count(static_cast<float>(width()), static_cast<float>(height()));
    cutting_ = wasClipped;
}

void Canvas::count(float w, float h) {
    ++stats_.calls;
    if (cutting_) {
        w = std::min(w, cut_.w);
        h = std::min(h, cut_.h);
    }
    stats_.pixels += static_cast<double>(std::max(w, 0.f)) * std::max(h, 0.f);
}

void Canvas::cut(const RectF* r) {
    using K = FrameRecorder::Command::Kind;
    if (copy_) copy_->keep(r ? FrameRecorder::Command{.kind = K::Cut, .r = *r} : FrameRecorder::Command{.kind = K::NoCut});
    if (recorder_) return recorder_->keep(r ? FrameRecorder::Command{.kind = K::Cut, .r = *r}
                                            : FrameRecorder::Command{.kind = K::NoCut});
    cutting_ = r != nullptr;
    if (!renderer_) return;
    if (!r) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect c{static_cast<int>(std::floor(r->x)), static_cast<int>(std::floor(r->y)),
               static_cast<int>(std::ceil(r->x + r->w) - std::floor(r->x)),
               static_cast<int>(std::ceil(r->y + r->h) - std::floor(r->y))};
    cut_ = {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.w), static_cast<float>(c.h)};
    SDL_RenderSetClipRect(renderer_, &c);
}

void Canvas::dropUnusedSince(uint64_t frame) {
    textures_->dropUnusedSince(frame);
    texts_->dropUnusedSince(frame);
}

void Canvas::dropUndrawnSince(uint64_t frame) {
    textures_->dropUndrawnSince(frame);
    texts_->dropUnusedSince(frame);
}

void Canvas::setCover(std::string_view asset) {
    if (asset == cover_) return;
    if (!cover_.empty()) textures_->release(cover_);
    if (!asset.empty()) memory_->hidePrevious();
    cover_ = asset;
}

void Canvas::setScene(const void* scene) {
    if (scene == scene_) return;
    if (scene_) {
        keepPicture();
        memory_->hidePrevious();
    }
    scene_ = scene;
}

void Canvas::keepPicture() {
    const int w = width(), h = height();
    if (!renderer_ || w <= 0 || h <= 0) return;
    SDL_Texture* tex = nullptr;
    if (recorder_) {
        // Recorded, the picture on screen is the list the recorder drew last (a window on a GPU keeps
        // no pixels after presenting): drawn once more, into a texture of its own.
        tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_Texture* was = SDL_GetRenderTarget(renderer_);
        if (tex && SDL_SetRenderTarget(renderer_, tex) == 0) {
            FrameRecorder* rec = std::exchange(recorder_, nullptr);
            FrameRecorder* copy = std::exchange(copy_, nullptr);
            const bool wasCutting = cutting_;
            const RectF wasCut = cut_;
            rec->drawLast(*this);
            cut(nullptr);
            SDL_SetRenderTarget(renderer_, was);
            if (wasCutting) cut(&wasCut);
            recorder_ = rec;
            copy_ = copy;
        } else if (tex) {
            SDL_DestroyTexture(tex);
            tex = nullptr;
        }
    } else {
        // Drawn straight onto a surface that keeps its pixels: they are the last picture.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0)
            tex = SDL_CreateTextureFromSurface(renderer_, s);
        if (s) SDL_FreeSurface(s);
    }
    if (!tex) {
        Log::warning("No picture of the last scene to fade out: " + std::string(SDL_GetError()));
        return;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // Made first: the old one may be part of the picture just kept (a scene left while fading in).
    if (kept_) SDL_DestroyTexture(kept_);
    kept_ = tex;
    ++keptSerial_;
}

void Canvas::keptPicture(float alpha) {
    using K = FrameRecorder::Command::Kind;
    if (!kept_ || alpha <= 0) return;
    if (recorder_)
        return recorder_->keep({.kind = K::Picture, .str = "kept picture " + std::to_string(keptSerial_),
                                .color = Color::white().withAlpha(alpha)});
    SDL_SetTextureAlphaMod(kept_, Color::toByte(alpha));
    SDL_RenderCopy(renderer_, kept_, nullptr, nullptr);
    count(static_cast<float>(width()), static_cast<float>(height()));
}

void Canvas::dropKeptPicture() {
    if (kept_) SDL_DestroyTexture(kept_);
    kept_ = nullptr;
}

Canvas::Footprint Canvas::keptPictureFootprint() const {
    Footprint f;
    if (!kept_) return f;
    int tw = 0, th = 0;
    SDL_QueryTexture(kept_, nullptr, nullptr, &tw, &th);
    f.draws = true;
    f.bounds = {0, 0, width(), height()};
    f.art = keptSerial_;
    // Copied pixel for pixel unless the output has changed size since.
    f.cutExact = tw == f.bounds.x1 && th == f.bounds.y1;
    return f;
}

void Canvas::rect(RectF r, Color c) {
    using K = FrameRecorder::Command::Kind;
    if (copy_) copy_->keep({.kind = K::Rect, .r = r, .color = c});
    if (recorder_) return recorder_->keep({.kind = K::Rect, .r = onPixels(r), .color = c});
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    count(r.w, r.h);
    // The renderer fills the whole pixels the rectangle truncates to, at least one each way.
    const SDL_Rect at{static_cast<int>(r.x), static_cast<int>(r.y), std::max(static_cast<int>(r.w), 1),
                      std::max(static_cast<int>(r.h), 1)};
    if (fillHere(at, c)) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    setDrawColor(renderer_, c);
    SDL_FRect fr{r.x, r.y, r.w, r.h};
    SDL_RenderFillRectF(renderer_, &fr);
}

void Canvas::placeholder(RectF dst, float) { rect(dst, {1, 0, 1, 1}); }

bool Canvas::prepareImage(std::string_view asset, RectF dst, Color tint, const ImageStyle& style, bool ahead) {
    using FM = ImageStyle::FillMethod;
    if (!policy_.windowArt || !textures_->windowMode()) return false;
    // The size planImage() asks for when the recorded drawing is played: on whole pixels, as drawn.
    dst = onPixels(dst);
    if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0) return false;
    const float fill = std::clamp(style.fillAmount, 0.f, 1.f);
    if (style.fillMethod != FM::None && fill <= 0) return false;
    const bool radial = style.fillMethod == FM::Radial360 && fill < 1;
    const float k = style.drawnScale > 0 && style.drawnScale < 1 ? style.drawnScale : 1.f;
    if (ahead) return textures_->prefetch(asset, dst.w / k, dst.h / k, radial);
    return textures_->get(asset, dst.w / k, dst.h / k, radial).texture != nullptr;
}

bool Canvas::planImage(std::string_view asset, RectF dst, float angleDeg, Color tint, const ImageStyle& style,
                       ImagePlan& plan) {
    using FM = ImageStyle::FillMethod;
    if (dst.w <= 0 || dst.h <= 0) return false;
    // Art faded out all the way (a panel on its way in) changes no pixel: in a window it takes no
    // texture either.
    if (policy_.windowArt && tint.a <= 0) return false;
    float fill = std::clamp(style.fillAmount, 0.f, 1.f);
    if (style.fillMethod != FM::None && fill <= 0) return false;
    plan.radial = style.fillMethod == FM::Radial360 && fill < 1;
    // A window draws a growing popup from one raster; a single headless picture needs no such reuse.
    const float k = policy_.windowArt && style.drawnScale > 0 && style.drawnScale < 1 ? style.drawnScale : 1.f;
    // Shrunk, the drawing is scaled from its raster anyway: the one its full size was drawn from serves.
    const TextureCache::Image* near =
        k < 1 ? textures_->heldNear(asset, dst.w / k, dst.h / k, plan.radial, static_cast<int>(std::ceil(1 / k)) + 1)
              : nullptr;
    plan.img = near ? *near : textures_->get(asset, dst.w / k, dst.h / k, plan.radial);
    plan.parts = 0;
    const TextureCache::Image& img = plan.img;
    if (!img.texture || plan.radial) return true;

    SDL_Rect src{0, 0, img.width, img.height};
    SDL_FRect part{dst.x, dst.y, dst.w, dst.h};
    if (style.fillMethod == FM::Horizontal && fill < 1) {
        src.w = std::max(1, static_cast<int>(std::lround(img.width * fill)));
        part.w = dst.w * fill;
        if (style.fillOrigin == ImageStyle::Right) {
            src.x = img.width - src.w;
            part.x = dst.x + dst.w - part.w;
        }
    } else if (style.fillMethod == FM::Vertical && fill < 1) {
        src.h = std::max(1, static_cast<int>(std::lround(img.height * fill)));
        part.h = dst.h * fill;
        if (style.fillOrigin != ImageStyle::Top) {
            src.y = img.height - src.h;
            part.y = dst.y + dst.h - part.h;
        }
    }
    plan.copy = policy_.windowArt && img.opaque && tint.a >= 1 && angleDeg == 0;
    // A texture holding the rectangle (cx, cy, cw, ch) of the raster: the share of src in it is drawn
    // where it lies.
    auto add = [&](SDL_Texture* tex, int cx, int cy, int cw, int ch) {
        SDL_Rect from = src;
        SDL_FRect to = part;
        if (cx != 0 || cy != 0 || cw != img.width || ch != img.height) {
            const float sx = part.w / static_cast<float>(src.w), sy = part.h / static_cast<float>(src.h);
            const int x0 = std::max(src.x, cx), x1 = std::min(src.x + src.w, cx + cw);
            const int y0 = std::max(src.y, cy), y1 = std::min(src.y + src.h, cy + ch);
            if (x1 <= x0 || y1 <= y0) return;
            to = {part.x + static_cast<float>(x0 - src.x) * sx, part.y + static_cast<float>(y0 - src.y) * sy,
                  static_cast<float>(x1 - x0) * sx, static_cast<float>(y1 - y0) * sy};
            from = {x0 - cx, y0 - cy, x1 - x0, y1 - y0};
        }
        if (style.flipX) to.x = dst.x + (dst.x + dst.w - (to.x + to.w));
        // Turn about the centre of the whole image, not of the part drawn.
        const SDL_FPoint pivot{dst.x + dst.w * 0.5f - to.x, dst.y + dst.h * 0.5f - to.y};
        plan.part[plan.parts++] = {tex, {from.x, from.y, from.w, from.h}, {to.x, to.y, to.w, to.h}, {pivot.x, pivot.y}, {}};
    };
    add(img.texture, img.cropX, img.cropY, img.cropW, img.cropH);
    if (img.texture2) add(img.texture2, img.crop2X, img.crop2Y, img.crop2W, img.crop2H);
    // Turned or mirrored, the software renderer's own turned picture is kept and copied. Looked up
    // with the raster, so a picture redrawn only in part keeps what a whole one would.
    if (turned_ && !plan.copy && (angleDeg != 0 || style.flipX))
        for (int i = 0; i < plan.parts; ++i) {
            ImagePlan::Part& p = plan.part[i];
            p.turned = turned_->get(p.tex, img.serial, p.from, p.to.x, p.to.y, p.to.w, p.to.h, -angleDeg, p.pivot.x,
                                    p.pivot.y, style.flipX);
        }
    return true;
}

void Canvas::image(std::string_view asset, RectF dst, float angleDeg, Color tint, const ImageStyle& style) {
    using K = FrameRecorder::Command::Kind;
    if (copy_)
        copy_->keep({.kind = K::Image, .str = std::string(asset), .r = dst, .angle = angleDeg, .color = tint, .image = style});
    if (recorder_) {
        // A window turns art in steps that move its corners half a pixel at most: the picture looks the
        // same, and one that turns slowly is drawn again only when it has turned that far.
        float angle = angleDeg;
        if (policy_.windowArt && angle != 0) angle = TurnGrain::drawnAngle(angle, TurnGrain::windowStep(dst.w, dst.h));
        const RectF at = onPixels(dst);
        ImageStyle kept = style;
        if (turned_ && kept.fillAmount > 0 && kept.fillAmount < 1) {
            // A bar that empties slowly is cut on whole pixels too.
            using FM = ImageStyle::FillMethod;
            const float span = kept.fillMethod == FM::Horizontal ? at.w : kept.fillMethod == FM::Vertical ? at.h : 0;
            if (span >= 1) kept.fillAmount = std::round(kept.fillAmount * span) / span;
        }
        return recorder_->keep(
            {.kind = K::Image, .str = std::string(asset), .r = at, .angle = angle, .color = tint, .image = kept});
    }
    ImagePlan plan;
    if (planImage(asset, dst, angleDeg, tint, style, plan)) drawImage(plan, dst, angleDeg, tint, style);
}

void Canvas::drawImage(const ImagePlan& plan, RectF dst, float angleDeg, Color tint, const ImageStyle& style) {
    if (!plan.img.texture) {
        placeholder(dst, angleDeg);
        return;
    }
    if (plan.radial) {
        radialFill(plan.img.texture, dst, angleDeg, tint, style);
        count(dst.w, dst.h);
        return;
    }
    for (int i = 0; i < plan.parts; ++i) {
        const ImagePlan::Part& p = plan.part[i];
        const SDL_Rect from{p.from[0], p.from[1], p.from[2], p.from[3]};
        const SDL_FRect to{p.to.x, p.to.y, p.to.w, p.to.h};
        const SDL_FPoint pivot{p.pivot.x, p.pivot.y};
        const SDL_RendererFlip flip = style.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
        const TurnedArt::Picture& turned = p.turned;
        auto put = [&](SDL_BlendMode mode, Color mod) {
            // Untinted art blended at its own size (faded or not) is blended here; the renderer
            // scales, tints and adds.
            const bool here = mode == SDL_BLENDMODE_BLEND && Color::toByte(mod.r) == 255 && Color::toByte(mod.g) == 255 &&
                              Color::toByte(mod.b) == 255;
            if (turned.texture) {
                const SDL_Rect at{turned.x, turned.y, turned.w, turned.h};
                if (!here || !blendHere(turned.texture, {0, 0, turned.w, turned.h}, at, Color::toByte(mod.a))) {
                    modulate(turned.texture, mod);
                    SDL_SetTextureBlendMode(turned.texture, mode);
                    SDL_RenderCopy(renderer_, turned.texture, nullptr, &at);
                }
            } else if (const SDL_Rect at{static_cast<int>(to.x), static_cast<int>(to.y), static_cast<int>(to.w),
                                         static_cast<int>(to.h)};
                       here && angleDeg == 0 && flip == SDL_FLIP_NONE &&
                       (at.w == from.w && at.h == from.h ? blendHere(p.tex, from, at, Color::toByte(mod.a))
                                                         : stretchHere(p.tex, plan.img.serial, from, at, Color::toByte(mod.a)))) {
                // The renderer places a copy on the whole pixels its rectangle truncates to.
            } else {
                modulate(p.tex, mod);
                SDL_SetTextureBlendMode(p.tex, mode);
                SDL_RenderCopyExF(renderer_, p.tex, &from, &to, -angleDeg, &pivot, flip);
            }
            count(p.to.w, p.to.h);
        };
        put(plan.copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND, tint);
        // The same picture added once more, weakly: its colours lift, its transparent parts stay.
        if (style.brighten > 0) put(SDL_BLENDMODE_ADD, tint.withAlpha(tint.a * std::min(style.brighten, 1.f)));
    }
}

SDL_Surface* Canvas::pixelOutput() const {
    if (!renderer_ || SDL_GetRenderTarget(renderer_)) return nullptr;  // drawing into a texture
    return outputWindow_ ? SDL_GetWindowSurface(outputWindow_) : outputSurface_;
}

SDL_Surface* Canvas::blendOutput(SDL_Rect& clip) const {
    if ((!outputWindow_ && !outputSurface_) || !pixelblend::available()) return nullptr;
    SDL_Surface* out = pixelOutput();
    if (!out || SDL_MUSTLOCK(out)) return nullptr;
    const uint32_t format = out->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    // The renderer's clip (the cut) within the output; empty when it leaves nothing.
    clip = {0, 0, out->w, out->h};
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect c;
        SDL_RenderGetClipRect(renderer_, &c);
        if (!SDL_IntersectRect(&c, &clip, &clip)) clip = {0, 0, 0, 0};
    }
    return out;
}

bool Canvas::fillHere(const SDL_Rect& at, Color c) {
    SDL_Rect clip;
    SDL_Surface* out = blendOutput(clip);
    if (!out) return false;
    SDL_Rect r;
    if (!SDL_IntersectRect(&at, &clip, &r)) return true;  // nothing of it shows
    if (SDL_RenderFlush(renderer_) != 0) return false;
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + r.y * out->pitch) + r.x;
    pixelblend::fill(dst, out->pitch, r.w, r.h, Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b),
                     Color::toByte(c.a), out->format->format == SDL_PIXELFORMAT_ARGB8888);
    return true;
}

bool Canvas::blendHere(SDL_Texture* tex, const SDL_Rect& from, const SDL_Rect& at, uint8_t alpha) {
    SDL_Rect clip;
    SDL_Surface* out = blendOutput(clip);
    if (!out) return false;
    const uint32_t outFormat = out->format->format;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(tex, &format, &access, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
        access != SDL_TEXTUREACCESS_STREAMING)
        return false;
    // Cut as the renderer's blit cuts: the source to the texture, then the output rectangle to the
    // clip, moving the source along with it.
    if (clip.w <= 0 || clip.h <= 0) return true;
    int sx = from.x, sy = from.y, w = from.w, h = from.h, dx = at.x, dy = at.y;
    if (sx < 0) w += sx, dx -= sx, sx = 0;
    if (sy < 0) h += sy, dy -= sy, sy = 0;
    w = std::min(w, tw - sx);
    h = std::min(h, th - sy);
    if (const int d = clip.x - dx; d > 0) w -= d, dx += d, sx += d;
    if (const int d = dx + w - clip.x - clip.w; d > 0) w -= d;
    if (const int d = clip.y - dy; d > 0) h -= d, dy += d, sy += d;
    if (const int d = dy + h - clip.y - clip.h; d > 0) h -= d;
    if (w <= 0 || h <= 0) return true;  // nothing of it shows
    // What was asked of the renderer before lands first.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_RenderFlush(renderer_) != 0 || SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return false;
    const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + sy * pitch) + sx;
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + dy * out->pitch) + dx;
    if (alpha == 255) pixelblend::blend(src, pitch, dst, out->pitch, w, h);
    else pixelblend::blendFaded(src, pitch, dst, out->pitch, w, h, alpha, outFormat == SDL_PIXELFORMAT_ARGB8888);
    SDL_UnlockTexture(tex);
    return true;
}

bool Canvas::stretchHere(SDL_Texture* tex, uint64_t serial, const SDL_Rect& from, const SDL_Rect& at, uint8_t alpha) {
    SDL_Rect clip;
    SDL_Surface* out = blendOutput(clip);
    if (!out || serial == 0 || at.w <= 0 || at.h <= 0 || from.w <= 0 || from.h <= 0) return false;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    if (SDL_QueryTexture(tex, &format, &access, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
        access != SDL_TEXTUREACCESS_STREAMING || SDL_GetTextureScaleMode(tex, &mode) != 0 || mode != SDL_ScaleModeLinear)
        return false;
    // Only a drawing the clip leaves whole: the renderer resamples a cut one from where the cut
    // begins, and one over the output's edge by another way.
    SDL_Rect inside;
    if (!SDL_IntersectRect(&at, &clip, &inside) || !SDL_RectEquals(&inside, &at)) return false;
    if (from.x < 0 || from.y < 0 || from.x + from.w > tw || from.y + from.h > th) return false;
    // The renderer stretches the art to the drawn size into a picture of its own and blends that:
    // the same stretch here (kept: a pulsing drawing passes the same few sizes over and over), then
    // the blend.
    if (SDL_RenderFlush(renderer_) != 0) return false;
    const std::vector<uint32_t>* stretched = stretches_.find(serial, from, at.w, at.h);
    if (!stretched) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return false;
        std::vector<uint32_t> made(static_cast<size_t>(at.w) * at.h);
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(pixels, tw, th, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* mid = SDL_CreateRGBSurfaceWithFormatFrom(made.data(), at.w, at.h, 32, at.w * 4, SDL_PIXELFORMAT_ARGB8888);
        const bool ok = src && mid && SDL_SoftStretchLinear(src, &from, mid, nullptr) == 0;
        SDL_FreeSurface(mid);
        SDL_FreeSurface(src);
        SDL_UnlockTexture(tex);
        if (!ok) return false;
        stretched = &stretches_.keep(serial, from, at.w, at.h, std::move(made));
    }
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + at.y * out->pitch) + at.x;
    if (alpha == 255) pixelblend::blend(stretched->data(), at.w * 4, dst, out->pitch, at.w, at.h);
    else pixelblend::blendFaded(stretched->data(), at.w * 4, dst, out->pitch, at.w, at.h, alpha,
                                out->format->format == SDL_PIXELFORMAT_ARGB8888);
    return true;
}

const std::vector<uint32_t>* Canvas::Stretches::find(uint64_t serial, const SDL_Rect& from, int w, int h) {
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->serial == serial && it->from[0] == from.x && it->from[1] == from.y && it->from[2] == from.w &&
            it->from[3] == from.h && it->w == w && it->h == h) {
            kept.splice(kept.begin(), kept, it);  // most recent first
            return &kept.front().pixels;
        }
    return nullptr;
}

const std::vector<uint32_t>& Canvas::Stretches::keep(uint64_t serial, const SDL_Rect& from, int w, int h,
                                                     std::vector<uint32_t> pixels) {
    const size_t add = pixels.size() * 4;
    const bool large = add > kSmallPicture;
    const size_t bound = large ? kLargeBytes : kSmallBytes;
    size_t& held = bytes[large];
    for (auto it = kept.end(); it != kept.begin() && held + add > bound;) {
        --it;
        if ((it->pixels.size() * 4 > kSmallPicture) != large) continue;
        held -= it->pixels.size() * 4;
        it = kept.erase(it);
    }
    held += add;
    kept.push_front({serial, {from.x, from.y, from.w, from.h}, w, h, std::move(pixels)});
    return kept.front().pixels;
}

namespace {

// The pixels a rectangle turned by `angleDeg` about `pivot` (relative to its corner) can touch,
// with a pixel to spare on every side for the renderer's rounding.
Canvas::Footprint::Box turnedBounds(SDL_FRect r, float angleDeg, SDL_FPoint pivot) {
    float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    int pad = 2;
    if (angleDeg != 0) {
        const float a = angleDeg * kPi / 180.f, c = std::cos(a), s = std::sin(a);
        const float px = r.x + pivot.x, py = r.y + pivot.y;
        x0 = y0 = 1e30f;
        x1 = y1 = -1e30f;
        for (const auto& [cx, cy] : {std::pair{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}}) {
            const float dx = cx - px, dy = cy - py;
            const float x = px + dx * c + dy * s, y = py - dx * s + dy * c;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        pad = 3;
    }
    return {static_cast<int>(std::floor(x0)) - pad, static_cast<int>(std::floor(y0)) - pad,
            static_cast<int>(std::ceil(x1)) + pad, static_cast<int>(std::ceil(y1)) + pad};
}

void grow(Canvas::Footprint::Box& into, const Canvas::Footprint::Box& b) {
    if (into.x1 <= into.x0) {
        into = b;
        return;
    }
    into.x0 = std::min(into.x0, b.x0), into.y0 = std::min(into.y0, b.y0);
    into.x1 = std::max(into.x1, b.x1), into.y1 = std::max(into.y1, b.y1);
}

}  // namespace

Canvas::Footprint Canvas::imageFootprint(std::string_view asset, RectF dst, float angleDeg, Color tint,
                                         const ImageStyle& style, ImagePlan* planned) {
    Footprint f;
    ImagePlan local;
    ImagePlan& plan = planned ? *planned : local;
    if (!planImage(asset, dst, angleDeg, tint, style, plan)) return f;
    f.draws = true;
    f.art = plan.img.serial;
    const SDL_FPoint centre{dst.w * 0.5f, dst.h * 0.5f};
    if (!plan.img.texture || plan.radial) {
        // A placeholder or a fan of triangles over the turned rectangle.
        f.bounds = turnedBounds({dst.x, dst.y, dst.w, dst.h}, plan.radial ? angleDeg : 0, centre);
        f.cutExact = !plan.radial;
        return f;
    }
    for (int i = 0; i < plan.parts; ++i) {
        const ImagePlan::Part& p = plan.part[i];
        grow(f.bounds, turnedBounds({p.to.x, p.to.y, p.to.w, p.to.h}, angleDeg, {p.pivot.x, p.pivot.y}));
        // A turned or mirrored drawing is made whole and then copied, so a cut only cuts it; a
        // stretched copy is resampled from where the cut begins.
        const bool turned = angleDeg != 0 || style.flipX;
        if (!turned && (static_cast<int>(p.to.w) != p.from[2] || static_cast<int>(p.to.h) != p.from[3]))
            f.cutExact = false;
    }
    return f;
}

void Canvas::radialFill(SDL_Texture* tex, RectF dst, float angleDeg, Color tint, const ImageStyle& style) {
    // A fan from the centre to the rectangle's edge, in the image's own frame u,v in [-1,1], v up.
    static constexpr float kOriginDeg[] = {-90.f, 0.f, 90.f, 180.f};
    float start = kOriginDeg[std::clamp(style.fillOrigin, 0, 3)];
    float sweep = 360.f * std::clamp(style.fillAmount, 0.f, 1.f) * (style.fillClockwise ? -1.f : 1.f);
    std::vector<float> angles{start};
    for (int k = -8; k <= 8; ++k) {  // the corners inside the sweep keep the edges straight
        float corner = 45.f + 90.f * k;
        bool inside = sweep < 0 ? (corner < start && corner > start + sweep) : (corner > start && corner < start + sweep);
        if (inside) angles.push_back(corner);
    }
    if (sweep < 0)
        std::sort(angles.begin() + 1, angles.end(), std::greater<>());
    else
        std::sort(angles.begin() + 1, angles.end());
    angles.push_back(start + sweep);

    SDL_Color col{Color::toByte(tint.r), Color::toByte(tint.g), Color::toByte(tint.b), Color::toByte(tint.a)};
    float hw = dst.w * 0.5f, hh = dst.h * 0.5f;
    Vec2 c = dst.center();
    float a = angleDeg * kPi / 180.f, ca = std::cos(a), sa = std::sin(a);
    auto vertex = [&](float u, float v) {
        float x = (style.flipX ? -u : u) * hw, y = -v * hh;
        SDL_Vertex vx;
        vx.position = {c.x + x * ca + y * sa, c.y - x * sa + y * ca};
        vx.color = col;
        vx.tex_coord = {(u + 1) * 0.5f, (1 - v) * 0.5f};
        return vx;
    };
    std::vector<SDL_Vertex> verts{vertex(0, 0)};
    for (float deg : angles) {
        float r = deg * kPi / 180.f, cu = std::cos(r), sv = std::sin(r);
        float m = std::max(std::abs(cu), std::abs(sv));
        verts.push_back(vertex(cu / m, sv / m));
    }
    std::vector<int> idx;
    for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

Vec2 Canvas::measureText(std::string_view utf8, const TextStyle& style) {
    auto lines = splitLines(utf8);
    int ow = TextCache::outlinePixels(style);
    int w = 0;
    for (auto l : lines) w = std::max(w, texts_->lineWidth(l, style));
    int skip = texts_->lineSkip(style);
    if (skip == 0) return {};
    return {static_cast<float>(w + 2 * ow), static_cast<float>(skip * static_cast<int>(lines.size()) + 2 * ow)};
}

std::vector<std::string_view> Canvas::wrapLines(std::string_view utf8, float width, const TextStyle& style) {
    std::vector<std::string_view> out;
    for (std::string_view line : splitLines(utf8)) {
        if (width <= 0 || static_cast<float>(texts_->lineWidth(line, style)) <= width) {
            out.push_back(line);
            continue;
        }
        // Greedy at spaces; a single word wider than the box stands on a line of its own.
        size_t start = 0;
        while (start < line.size()) {
            size_t fit = std::string_view::npos;
            for (size_t pos = start;;) {
                const size_t space = line.find(' ', pos);
                const size_t cut = space == std::string_view::npos ? line.size() : space;
                if (static_cast<float>(texts_->lineWidth(line.substr(start, cut - start), style)) > width) break;
                fit = cut;
                if (space == std::string_view::npos) break;
                pos = space + 1;
            }
            if (fit == std::string_view::npos) {
                fit = line.find(' ', start);
                if (fit == std::string_view::npos) fit = line.size();
            }
            out.push_back(line.substr(start, fit - start));
            start = fit;
            while (start < line.size() && line[start] == ' ') ++start;
        }
    }
    return out;
}

TextStyle Canvas::fit(std::string_view utf8, RectF inner, const TextStyle& style,
                      std::vector<std::string_view>& lines) {
    const int hi = TextCache::pixelSize(style.sizePx);
    const int lo = style.minSizePx > 0 ? std::min(hi, TextCache::pixelSize(style.minSizePx)) : hi;
    auto at = [&](int px) {
        if (px == hi) return style;
        TextStyle s = style;
        s.sizePx = static_cast<float>(px);
        if (s.outline) s.outlineWidthPx = std::max(1.f, style.outlineWidthPx * static_cast<float>(px) / style.sizePx);
        return s;
    };
    auto fits = [&](const TextStyle& s, bool wrap, std::vector<std::string_view>& out) {
        const int ow = TextCache::outlinePixels(s);
        const float width = inner.w - 2.0f * static_cast<float>(ow);
        out = wrap ? wrapLines(utf8, width, s) : splitLines(utf8);
        const int skip = texts_->lineSkip(s);
        if (static_cast<float>(skip * static_cast<int>(out.size()) + 2 * ow) > inner.h + 0.5f) return false;
        for (auto l : out)
            if (static_cast<float>(texts_->lineWidth(l, s)) > width + 0.5f) return false;
        return true;
    };
    if (fits(style, false, lines)) return style;
    // Shrinking keeps the lines the writer chose; wrapping comes only once the text is as small as
    // it may get.
    for (bool wrap : {false, true}) {
        std::vector<std::string_view> trial;
        if (!fits(at(lo), wrap, trial)) continue;
        int good = lo, bad = hi + 1;
        lines = std::move(trial);
        if (wrap && fits(style, true, trial)) {
            lines = std::move(trial);
            return style;
        }
        while (bad - good > 1) {
            const int mid = (good + bad) / 2;
            if (fits(at(mid), wrap, trial)) {
                good = mid;
                lines = std::move(trial);
            } else {
                bad = mid;
            }
        }
        return at(good);
    }
    const TextStyle s = at(lo);
    lines = wrapLines(utf8, inner.w - 2.0f * static_cast<float>(TextCache::outlinePixels(s)), s);
    return s;
}

void Canvas::text(std::string_view utf8, RectF box, const TextStyle& requested) {
    using K = FrameRecorder::Command::Kind;
    if (copy_) copy_->keep({.kind = K::Text, .str = std::string(utf8), .r = box, .text = requested});
    if (recorder_) return recorder_->keep({.kind = K::Text, .str = std::string(utf8), .r = box, .text = requested});
    placeText(utf8, box, requested, nullptr);
}

Canvas::Footprint Canvas::textFootprint(std::string_view utf8, RectF box, const TextStyle& style) {
    Footprint f;
    placeText(utf8, box, style, &f);
    return f;
}

void Canvas::placeText(std::string_view utf8, RectF box, const TextStyle& requested, Footprint* measure) {
    if (utf8.empty() || (requested.color.a <= 0 && (!requested.outline || requested.outlineColor.a <= 0))) return;
    const float s = requested.drawnScale;
    if (s > 0 && s < 1) {
        TextStyle full = requested;
        full.drawnScale = 1;
        if (policy_.windowArt) {
            // Laid out and rendered at full size in the box it grows to, then scaled into this one:
            // one set of textures for the whole animation.
            return layoutText(utf8, {0, 0, box.w / s, box.h / s}, full, box.x, box.y, s, measure);
        }
        full.sizePx *= s;
        full.marginPx *= s;
        full.minSizePx *= s;
        full.outlineWidthPx = std::max(1.f, full.outlineWidthPx * s);
        return layoutText(utf8, box, full, 0, 0, 1, measure);
    }
    layoutText(utf8, box, requested, 0, 0, 1, measure);
}

void Canvas::layoutText(std::string_view utf8, RectF box, const TextStyle& requested, float ox, float oy, float scale,
                        Footprint* measure) {
    using H = TextStyle::HAlign;
    using V = TextStyle::VAlign;
    const float m = std::clamp(requested.marginPx, 0.f, std::min(box.w, box.h) * 0.25f);
    const RectF inner{box.x + m, box.y + m, box.w - 2 * m, box.h - 2 * m};
    std::vector<std::string_view> lines;
    const TextStyle style = fit(utf8, inner, requested, lines);
    const int ow = TextCache::outlinePixels(style);
    const int skip = texts_->lineSkip(style);
    if (skip == 0) return;
    float blockH = static_cast<float>(skip * static_cast<int>(lines.size()) + 2 * ow);
    float y0 = style.vAlign == V::Top      ? inner.y
               : style.vAlign == V::Bottom ? inner.y + inner.h - blockH
                                           : inner.y + (inner.h - blockH) * 0.5f;
    // Where a rectangle of the layout lands on the output.
    auto place = [&](float x, float y, float w, float h) {
        return SDL_FRect{ox + x * scale, oy + y * scale, w * scale, h * scale};
    };
    float bx0 = 1e9f, by0 = 1e9f, bx1 = -1e9f, by1 = -1e9f;
    for (size_t i = 0; i < lines.size(); ++i) {
        TextCache::Line ln = texts_->line(lines[i], style);
        if (!ln.fill) continue;
        float x = style.hAlign == H::Left    ? inner.x + ow
                  : style.hAlign == H::Right ? inner.x + inner.w - ln.width - ow
                                             : inner.x + (inner.w - ln.width) * 0.5f;
        float y = y0 + ow + static_cast<float>(skip * static_cast<int>(i));
        x = std::round(x);  // whole pixels keep the glyphs sharp
        y = std::round(y);
        if (measure) {
            // The lines are looked up (and rendered) as drawing them would, so the cache keeps what
            // the screen shows even where it is not drawn again.
            measure->draws = true;
            measure->cutExact = scale == 1;
            grow(measure->bounds, turnedBounds(place(x, y, static_cast<float>(ln.width), static_cast<float>(ln.height)), 0, {}));
            if (ln.outline)
                grow(measure->bounds, turnedBounds(place(x - ln.outlineWidth, y - ln.outlineWidth,
                                                         static_cast<float>(ln.outlineW), static_cast<float>(ln.outlineH)),
                                                   0, {}));
            continue;
        }
        // Drawn at its own size, a line is blended here where it can be; scaled, by the renderer.
        auto put = [&](SDL_Texture* tex, const SDL_Rect& part, const SDL_FRect& r, float alpha) {
            const SDL_Rect at{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
            if (at.w != part.w || at.h != part.h || !blendHere(tex, part, at, Color::toByte(alpha))) {
                SDL_SetTextureAlphaMod(tex, Color::toByte(alpha));
                SDL_RenderCopyF(renderer_, tex, &part, &r);
            }
            count(r.w, r.h);
        };
        if (ln.outline) {
            const SDL_Rect part{0, 0, ln.outlineW, ln.outlineH};  // the texture may be larger
            put(ln.outline, part,
                place(x - ln.outlineWidth, y - ln.outlineWidth, static_cast<float>(ln.outlineW), static_cast<float>(ln.outlineH)),
                style.outlineColor.a);
        }
        put(ln.fill, {0, 0, ln.width, ln.height}, place(x, y, static_cast<float>(ln.width), static_cast<float>(ln.height)),
            style.color.a);
        bx0 = std::min(bx0, x - ow);
        by0 = std::min(by0, y - ow);
        bx1 = std::max(bx1, x + ln.width + ow);
        by1 = std::max(by1, y + ln.height + ow);
    }
    if (textLog_ && !measure && bx1 > bx0) {
        auto mapped = [&](RectF a) {
            const SDL_FRect r = place(a.x, a.y, a.w, a.h);
            return RectF{r.x, r.y, r.w, r.h};
        };
        TextStyle drawn = style;
        if (scale != 1) {
            drawn.sizePx *= scale;
            drawn.outlineWidthPx *= scale;
            drawn.marginPx *= scale;
            drawn.minSizePx *= scale;
        }
        textLog_->push_back({std::string(utf8), mapped(box), mapped(inner), mapped({bx0, by0, bx1 - bx0, by1 - by0}),
                             drawn, lines.size()});
    }
}

namespace {

// An SDL stream that appends what is written to a byte string, so the PNG can go to disk in one
// checked write.
SDL_RWops* appendingStream(std::string& into) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &into;
    rw->size = [](SDL_RWops* c) -> Sint64 { return Sint64(static_cast<std::string*>(c->hidden.unknown.data1)->size()); };
    rw->seek = [](SDL_RWops* c, Sint64, int whence) -> Sint64 {
        // Only asked where it stands (the writer appends throughout).
        auto* s = static_cast<std::string*>(c->hidden.unknown.data1);
        return whence == RW_SEEK_CUR || whence == RW_SEEK_END ? Sint64(s->size()) : SDL_SetError("cannot seek");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
        static_cast<std::string*>(c->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
        return n;
    };
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

}  // namespace

bool Canvas::screenshot(const std::string& pngPath, std::string* error) {
    auto failed = [&](const std::string& why) {
        if (error) *error = why;
        Log::line("screenshot failed: " + pngPath + ": " + why);
        return false;
    };
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return failed("no picture");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return failed(SDL_GetError());
    std::string png;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
    if (ok) {
        SDL_RWops* out = appendingStream(png);
        ok = out && ImageLibrary::savePng(s, out) == 0;
    }
    const std::string sdlError = SDL_GetError();
    SDL_FreeSurface(s);
    if (!ok) return failed(sdlError);
    std::error_code ec;
    auto parent = std::filesystem::path(pngPath).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string why;
    if (!OutputFile::writeWhole(pngPath, png, &why)) return failed(why);
    return true;
}

bool Canvas::readPixel(int x, int y, Color& out) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    std::array<uint8_t, 4> px{};
    SDL_Rect r{x, y, 1, 1};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, px.data(), 4) != 0) return false;
    out = Color::fromBytes(px[0], px[1], px[2], px[3]);
    return true;
}

}  // namespace engine
