#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/render/TextStyle.h"
#include "platform/render/TextureMemory.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// Rendered lines of text as textures, by (text, size, colours, outline), counted against a
// TextureMemory budget. A label whose text
// changes (a countdown, a score, a percentage) does not make a texture per value: a new line takes
// over the textures of a line in the same style that has not been drawn for two frames, when they
// have room for it; textures are made with room to spare across for that.
// The font comes from the system's font packages, found at run time; PLUMTANGLE_FONT names
// another font file.
class TextCache {
public:
    struct Line {
        SDL_Texture* fill = nullptr;     // the glyphs in the text colour
        SDL_Texture* outline = nullptr;  // the same glyphs grown by the outline, in its colour
        int width = 0, height = 0;       // of the fill: the texture's top-left part to draw
        int outlineWidth = 0;            // the outline is larger by this on every side
        int outlineW = 0, outlineH = 0;  // the outline texture's top-left part to draw
    };

    // With a budget of its own, or sharing `memory` with other caches of the same renderer.
    explicit TextCache(SDL_Renderer* renderer, size_t budgetBytes = TextureMemory::kDefaultBudget);
    TextCache(SDL_Renderer* renderer, std::shared_ptr<TextureMemory> memory);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Overrides the font search (both weights use this file, bold then synthesised).
    void setFontFile(std::string path);
    bool hasFont();

    // One line (no '\n'); an empty line or a missing font gives a Line without textures.
    Line line(std::string_view utf8, const TextStyle& style);
    // Distance between baselines of consecutive lines.
    int lineSkip(const TextStyle& style);
    // Size of one line without outline, without rendering it.
    int lineWidth(std::string_view utf8, const TextStyle& style);


    void clear();
    size_t size() const { return lru_.size(); }
    size_t bytes() const { return bytes_; }
    // Lines rendered so far, into new textures or a reused one.
    uint64_t rendered() const { return rendered_; }
    // As in TextureCache: frames stamp what they use, and a scene change drops the old scene's lines.
    void setFrame(uint64_t frame);
    void dropUnusedSince(uint64_t frame);

    static int pixelSize(float sizePx);
    static int outlinePixels(const TextStyle& style);

private:
    struct Entry {
        std::string key;
        Line line;
        size_t bytes = 0;
        uint64_t used = 0;
        size_t styleAt = 0;  // where the style part of the key begins
        int fillW = 0, outlineW = 0;  // the textures' widths (their heights are the line's)
    };
    TTF_Font* font(int px, bool bold, int outline);
    std::string resolveFile(bool bold);
    void evict(std::list<Entry>::iterator it);

    SDL_Renderer* renderer_;
    std::shared_ptr<TextureMemory> memory_;
    int holderId_ = -1;
    bool ownsMemory_ = false;
    size_t bytes_ = 0;
    uint64_t frame_ = 0, rendered_ = 0;
    std::string override_;
    // Open fonts by (pixel size, bold, outline), each a few hundred kilobytes with its glyphs. A font is
    // needed only to measure or render text not seen before (what is measured is remembered below, what
    // is rendered is a texture), so a handful stay open and the least recently asked are closed.
    struct OpenFont {
        TTF_Font* font = nullptr;
        uint64_t asked = 0;
    };
    static constexpr size_t kMaxFonts = 8;
    std::map<std::tuple<int, bool, int>, OpenFont> fonts_;
    // Widths and line skips measured so far: text fitted to its box is measured at several sizes in
    // every picture. Forgotten all at once past kMaxMeasured.
    static constexpr size_t kMaxMeasured = 4096;
    std::unordered_map<std::string, int> widths_;
    std::map<std::pair<int, bool>, int> skips_;
    uint64_t fontAsks_ = 0;
    bool loggedMissing_ = false;
    std::list<Entry> lru_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace engine
