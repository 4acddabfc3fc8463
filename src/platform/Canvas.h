#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Color.h"
#include "platform/ImageStyle.h"
#include "platform/RectF.h"
#include "platform/TextStyle.h"
#include "platform/TextCache.h"
#include "platform/TextureCache.h"
#include "platform/Vec2.h"

struct SDL_Renderer;

namespace engine {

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
    SDL_Renderer* renderer() const { return renderer_; }

    int width() const;
    int height() const;
    // The largest 9:16 rectangle centred in the output.
    RectF playArea() const;
    static RectF playAreaFor(float outputW, float outputH);
    static constexpr float kPlayAspect = 9.f / 16.f;

    void clear(Color c);
    // `angleDeg` turns counter-clockwise about the centre of `dst`; `tint` multiplies the image.
    void image(std::string_view asset, RectF dst, float angleDeg = 0, Color tint = {1, 1, 1, 1},
               const ImageStyle& style = {});
    void rect(RectF r, Color c);
    // Lines split on '\n', each aligned in `box` by the style; the block is aligned vertically. A line
    // wider than the box wraps at spaces.
    void text(std::string_view utf8, RectF box, const TextStyle& style);
    Vec2 measureText(std::string_view utf8, const TextStyle& style);

    // PNG of what has been drawn since the last present.
    bool screenshot(const std::string& pngPath);
    bool readPixel(int x, int y, Color& out);

    void setAssetFolder(std::filesystem::path folder) { textures_->setFolder(std::move(folder)); }
    const std::filesystem::path& assetFolder() const { return textures_->folder(); }
    void setFontFile(std::string path) { texts_->setFontFile(std::move(path)); }
    TextureCache& textures() { return *textures_; }
    TextCache& texts() { return *texts_; }

private:
    std::vector<std::string_view> wrapLines(std::string_view utf8, float width, const TextStyle& style);
    void placeholder(RectF dst, float angleDeg);
    void radialFill(SDL_Texture* tex, RectF dst, float angleDeg, Color tint, const ImageStyle& style);

    SDL_Renderer* renderer_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<TextCache> texts_;
};

}  // namespace engine
