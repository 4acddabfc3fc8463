#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/render/ImageStyle.h"
#include "platform/core/RectF.h"
#include "platform/render/TextStyle.h"
#include "platform/render/TextCache.h"
#include "platform/render/TextureCache.h"
#include "platform/render/TextureMemory.h"
#include "platform/render/TurnedArt.h"
#include "platform/core/Vec2.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class FrameRecorder;

// Immediate drawing onto an SDL renderer, in output pixels (top-left origin, y down). The renderer
// belongs to the back end (window or headless surface); the Canvas owns the caches made for it.
//
// How coordinates flow:
//   window points --Input (high-DPI scale)--> output pixels --Camera--> world units (y up)
//   world units --Camera (over playArea())--> output pixels --Canvas--> renderer
// The play area is the portrait rectangle the game is laid out in; outside it are letterbox bars.
class Canvas {
public:
    explicit Canvas(SDL_Renderer* renderer);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // After the back end recreated its renderer; cached textures belonged to the old one.
    void setRenderer(SDL_Renderer* renderer);
    // The pixels a software renderer draws into: the window's surface, or a surface in memory. With
    // one, art is blended into them here, several pixels at a time, where that writes what the
    // renderer's own blit would (see pixelblend); the renderer does the rest.
    void setPixelOutput(SDL_Window* window) { outputWindow_ = window, outputSurface_ = nullptr; }
    void setPixelOutput(SDL_Surface* surface) { outputSurface_ = surface, outputWindow_ = nullptr; }
    SDL_Renderer* renderer() const { return renderer_; }

    int width() const;
    int height() const;
    // The largest 9:16 rectangle centred in the output.
    RectF playArea() const;
    static RectF playAreaFor(float outputW, float outputH);
    static constexpr float kPlayAspect = 9.f / 16.f;

    // Starts a picture: the caches count what is drawn from here as used in a new frame.
    void clear(Color c);
    // `angleDeg` turns counter-clockwise about the centre of `dst`; `tint` multiplies the image.
    void image(std::string_view asset, RectF dst, float angleDeg = 0, Color tint = {1, 1, 1, 1},
               const ImageStyle& style = {});
    void rect(RectF r, Color c);
    // In a window, the raster that image() at `dst` will draw from is made now or, `ahead`, started on
    // the texture cache's worker. False when that drawing needs none or none was made or queued.
    bool prepareImage(std::string_view asset, RectF dst, Color tint, const ImageStyle& style, bool ahead);
    // Later calls are cut to `r` grown to whole pixels; null lifts the cut.
    void cut(const RectF* r);
    // Lines split on '\n', each aligned in `box` (less the style's margin) by the style; the block is
    // aligned vertically. Text that does not fit shrinks step by step down to the style's minimum
    // size, and what still does not fit wraps at spaces.
    void text(std::string_view utf8, RectF box, const TextStyle& style);
    Vec2 measureText(std::string_view utf8, const TextStyle& style);

    // What text() drew, for checks of legibility: the box it was given, the area inside the margin,
    // the pixels its glyphs and outline cover, and the size it settled on.
    struct DrawnText {
        std::string text;
        RectF box, inner, bounds;
        TextStyle style;  // as drawn: sizePx and outline width after any shrinking
        size_t lines = 0;
    };
    // While set, every text() call appends to `log`.
    void setTextLog(std::vector<DrawnText>* log) { textLog_ = log; }

    // While set, drawing calls are kept by the recorder instead of drawn.
    void setRecorder(FrameRecorder* recorder) { recorder_ = recorder; }
    // While set, the calls as made are also kept by `copy` (a picture of part of the screen), whether
    // they are drawn or recorded.
    void setCopy(FrameRecorder* copy) { copy_ = copy; }

    // Where a drawing call would put pixels, for redrawing only what changed between two pictures.
    struct Footprint {
        struct Box {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels [x0, x1) x [y0, y1)
            bool operator==(const Box&) const = default;
        };
        bool draws = false;  // false: the call changes no pixel
        Box bounds;          // before any cut
        uint64_t art = 0;    // the raster drawn from (TextureCache::Image::serial), 0 for none
        // Whether what the call draws inside a cut is what it draws there uncut. A stretched copy is
        // resampled from where the cut begins, so it must be drawn whole or not at all.
        bool cutExact = true;
    };
    // An image call resolved: its raster and the one or two parts of it drawn, and where.
    struct ImagePlan {
        struct Part {
            SDL_Texture* tex = nullptr;
            int from[4] = {};  // x, y, w, h in the texture
            RectF to;
            Vec2 pivot;  // from the corner of `to`
            TurnedArt::Picture turned;  // turned or mirrored: the renderer's picture of it, kept
        };
        TextureCache::Image img;
        bool radial = false, copy = false;
        int parts = 0;
        Part part[2];
    };
    // The raster is looked up (and made) as image() would: a drawing whose raster was replaced
    // since (a sharper one came) tells by its art. With `plan`, drawImage() later draws it from
    // that very raster.
    Footprint imageFootprint(std::string_view asset, RectF dst, float angleDeg, Color tint, const ImageStyle& style,
                             ImagePlan* plan = nullptr);
    // Draws an image call resolved by imageFootprint() in the same picture.
    void drawImage(const ImagePlan& plan, RectF dst, float angleDeg, Color tint, const ImageStyle& style);
    // Its lines are looked up (and rendered) as text() would.
    Footprint textFootprint(std::string_view utf8, RectF box, const TextStyle& style);
    // What clear() does for the caches and counts, without touching a pixel: a picture redrawn only
    // where it changed begins with this.
    void beginPicture();
    // A picture of the whole output kept aside, in the output's format: `draw` puts pixels into it
    // instead of the output, and copyLayer() puts a box of it back as it is. False (nothing drawn)
    // where the renderer cannot draw into a texture.
    bool drawLayer(const std::function<void()>& draw);
    // Whether a layer fits in the texture budget beside what is held, once art drawn in neither this
    // picture nor the last has made way for it.
    bool roomForLayer();
    void copyLayer(const Footprint::Box& b);
    void dropLayer();
    bool hasLayer() const { return layer_ != nullptr; }
    size_t layerBytes() const { return layer_ ? 4ull * layerW_ * layerH_ : 0; }
    // Writes `c` over the box as it is (no blending, no cut), as clear() does over the whole output.
    void fillPixels(const Footprint::Box& box, Color c);

    // The picture that was up when the scene changed (see setScene), drawn over the whole output at
    // `alpha`, as the old screen fades out over the new one. Nothing without one.
    void keptPicture(float alpha);
    bool hasKeptPicture() const { return kept_ != nullptr; }
    // Frees the kept picture once its fade is over.
    void dropKeptPicture();
    // Where keptPicture() puts pixels.
    Footprint keptPictureFootprint() const;

    // What the picture begun by the last clear() has cost: calls and pixels written (after the cut).
    struct DrawStats {
        size_t calls = 0;
        double pixels = 0;
    };
    const DrawStats& stats() const { return stats_; }
    // The pictures begun so far; the caches stamp their entries with it.
    uint64_t frame() const { return frame_; }
    // Drops cached textures and text not drawn since picture `frame` (the last scene's).
    void dropUnusedSince(uint64_t frame);
    // The same for what a closed panel drew, keeping the art made ahead for pictures to come.
    void dropUndrawnSince(uint64_t frame);
    // Every texture the caches hold for this renderer, art and text, under one budget.
    size_t textureBytes() const { return memory_->bytes(); }
    size_t peakTextureBytes() const { return memory_->peakBytes(); }
    const TextureMemory& textureMemory() const { return *memory_; }
    void setTextureBudget(size_t bytes) { memory_->setBudget(bytes); }

    // The opaque art the next picture shows over the whole play area, hiding all drawn before it
    // ("" when there is none). When it comes up, what the last picture drew need no longer be kept;
    // when it goes, so does its raster.
    void setCover(std::string_view asset);
    const std::string& cover() const { return cover_; }
    // What the last picture drew need no longer be kept for the next one.
    void hideLastPicture() { memory_->hidePrevious(); }
    // The scene the next picture shows; a new one hides the last picture as a cover does, and the
    // last picture is kept in a texture to fade out over the new scene (keptPicture).
    void setScene(const void* scene);

    // PNG of what has been drawn since the last present. False with the reason in *error, leaving no
    // file of that name behind.
    bool screenshot(const std::string& pngPath, std::string* error = nullptr);
    bool readPixel(int x, int y, Color& out);

    void setAssetFolder(std::filesystem::path folder) { textures_->setFolder(std::move(folder)); }
    void setFontFile(std::string path) { texts_->setFontFile(std::move(path)); }
    // How the surface drawn on wants art made and pictures drawn (the surface sets it once). Window
    // art also copies opaque art without blending and keeps turned drawings on a software renderer.
    void setRasterPolicy(const RasterPolicy& policy);
    const RasterPolicy& rasterPolicy() const { return policy_; }
    // The policy with window art on or off.
    void setWindowMode(bool on);
    TextureCache& textures() { return *textures_; }
    const TextureCache& textures() const { return *textures_; }
    // Null unless turned drawings are kept (see TurnedArt).
    const TurnedArt* turnedArt() const { return turned_.get(); }
    TextCache& texts() { return *texts_; }

    // Stretched pictures of rasters (by serial, the part stretched and the size), the most recent
    // first, within small bounds of their own. Small pictures (pieces that pulse) and large ones (a
    // popup's banner growing through a new size each frame) are bounded apart: in one bound the
    // large would push out the small ones that come back every few frames.
    struct Stretches {
        static constexpr size_t kSmallPicture = 32u << 10;
        static constexpr size_t kSmallBytes = 192u << 10, kLargeBytes = 384u << 10;
        struct Entry {
            uint64_t serial;
            int from[4];
            int w, h;
            std::vector<uint32_t> pixels;
        };
        std::list<Entry> kept;
        size_t bytes[2] = {};  // small, large
        const std::vector<uint32_t>* find(uint64_t serial, const SDL_Rect& from, int w, int h);
        const std::vector<uint32_t>& keep(uint64_t serial, const SDL_Rect& from, int w, int h, std::vector<uint32_t> pixels);
    };

private:
    std::vector<std::string_view> wrapLines(std::string_view utf8, float width, const TextStyle& style);
    // The style scaled to the largest size that fits `inner`, and the lines to draw at it.
    TextStyle fit(std::string_view utf8, RectF inner, const TextStyle& style, std::vector<std::string_view>& lines);
    // Lays the text out in `box` and draws it scaled by `scale` about the output point (ox, oy), or
    // with `measure` only notes where it would.
    void layoutText(std::string_view utf8, RectF box, const TextStyle& style, float ox, float oy, float scale,
                    Footprint* measure = nullptr);
    void placeText(std::string_view utf8, RectF box, const TextStyle& style, Footprint* measure);
    // False when the call draws nothing at all.
    bool planImage(std::string_view asset, RectF dst, float angleDeg, Color tint, const ImageStyle& style,
                   ImagePlan& plan);

    void placeholder(RectF dst, float angleDeg);
    // Blends the rectangle `from` of `tex` (a streaming texture: its pixels can be read) onto the
    // output at `at`, faded by `alpha`, cut as the renderer would cut it; false when the renderer must
    // draw it instead.
    bool blendHere(SDL_Texture* tex, const SDL_Rect& from, const SDL_Rect& at, uint8_t alpha);
    // The same for a drawing scaled to `at`, as the renderer stretches and blends it.
    bool stretchHere(SDL_Texture* tex, uint64_t serial, const SDL_Rect& from, const SDL_Rect& at, uint8_t alpha);
    Stretches stretches_;
    // Fills `at` blended with `c` as the renderer would; false when the renderer must.
    bool fillHere(const SDL_Rect& at, Color c);
    SDL_Surface* pixelOutput() const;
    // The output to blend into and the clip within it; null when the renderer must draw.
    SDL_Surface* blendOutput(SDL_Rect& clip) const;
    SDL_Window* outputWindow_ = nullptr;
    SDL_Surface* outputSurface_ = nullptr;
    void radialFill(SDL_Texture* tex, RectF dst, float angleDeg, Color tint, const ImageStyle& style);
    void count(float w, float h);

    SDL_Renderer* renderer_;
    std::shared_ptr<TextureMemory> memory_ = std::make_shared<TextureMemory>();
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<TextCache> texts_;
    // In a window on the software renderer, what turned and mirrored drawings put down, kept.
    std::unique_ptr<TurnedArt> turned_;
    void makeTurnedArt();
    RectF onPixels(RectF r) const;
    FrameRecorder* recorder_ = nullptr;
    FrameRecorder* copy_ = nullptr;
    void keepPicture();
    SDL_Texture* kept_ = nullptr;
    uint64_t keptSerial_ = 0;
    DrawStats stats_;
    uint64_t frame_ = 0;
    bool cutting_ = false;
    RasterPolicy policy_;
    SDL_Texture* layer_ = nullptr;
    int layerW_ = 0, layerH_ = 0;
    std::string cover_;
    const void* scene_ = nullptr;
    RectF cut_;
    std::vector<DrawnText>* textLog_ = nullptr;
};

}  // namespace engine
