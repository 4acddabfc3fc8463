/*
 * Turns single lines of text into textures and keeps them for reuse. A request is turned into a
 * key of text plus style; a hit returns the stored line, a miss renders it with SDL_ttf and either
 * overwrites the textures of a line no longer drawn or makes new ones. Entries sit in lru_, most
 * recently used first, and index_ maps each key to its list node, so the two must change together.
 * The frame number from setFrame() tells which entries are stale, and texture bytes are reported
 * to a TextureMemory that several holders can share.
 */
#include "platform/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/render/RasterPolicy.h"
#include "platform/storage/Log.h"

namespace engine {

namespace {

// Tried from the top, the first file that exists wins; resolveFile() turns to the other weight's
// list when none of these is present.
const char* const kBoldFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
};
const char* const kRegularFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
};

// With the error code passed in, a path that cannot be examined counts as missing instead of
// throwing.
bool exists(const std::string& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// Alpha is fixed at 255 and is left out of the cache key too, so a label that fades keeps the same
// texture.
SDL_Color sdlColor(Color c) {
    return {Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), 255};
}

// Rendered glyphs in the one format every texture of the cache has.
SDL_Surface* argb(SDL_Surface* s) {
    // Takes over the surface: it comes back as it is, or is freed once converted. Null passes
    // through, so a failed render can be handed straight in.
    if (!s || s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return c;
}

// Up to 15 pixels of room across, so that a label's next value may fit in the same texture.
int roomyWidth(int w) { return (w + 15) / 16 * 16; }

SDL_Texture* newTexture(SDL_Renderer* r, SDL_Surface* s, int& width) {
    // The width with its room goes back to the caller, which needs it for the byte count and for
    // later reuse: 33 pixels of text give a texture 48 wide.
    width = roomyWidth(s->w);
    // Streaming on the software renderer: the canvas may read its pixels to blend them itself.
    const int access = RasterPolicy::software(r) ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, access, width, s->h);
    if (!t) return nullptr;
    SDL_Rect area{0, 0, s->w, s->h};
    SDL_UpdateTexture(t, &area, s->pixels, s->pitch);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);  // for text drawn scaled (a growing popup)
    return t;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, size_t budgetBytes)
    : TextCache(renderer, std::make_shared<TextureMemory>(budgetBytes)) {
    // A cache with its own memory is the one that passes the frame number on in setFrame(); with
    // shared memory that is left to others.
    ownsMemory_ = true;
}

TextCache::TextCache(SDL_Renderer* renderer, std::shared_ptr<TextureMemory> memory)
    : renderer_(renderer), memory_(std::move(memory)) {
    if (TTF_Init() != 0) Log::error(std::string("text: cannot start the font engine: ") + TTF_GetError());
    if (const char* env = std::getenv("PLUMTANGLE_FONT"); env && *env) override_ = env;
    // An empty cache answers with the largest number, so it does not look like the holder of the
    // oldest texture. Dropping needs at least one entry, as it takes the list's last node. The
    // callbacks capture this object, hence the forget() in the destructor.
    holderId_ = memory_->add({
        .oldestUse = [this] { return lru_.empty() ? ~0ull : lru_.back().used; },
        .dropOldest = [this] { evict(std::prev(lru_.end())); },
        .describe =
            [this](std::vector<std::string>& out) {
                for (const Entry& e : lru_) {
                    std::string text = e.key.substr(0, e.styleAt - 1), style = e.key.substr(e.styleAt);
                    out.push_back("text \"" + text + "\" (" + style + "): " + std::to_string(e.fillW) + 'x' +
                                  std::to_string(e.line.height) +
                                  (e.line.outline ? " + outline " + std::to_string(e.outlineW) + 'x' +
                                                        std::to_string(e.line.outlineH)
                                                  : std::string()) +
                                  ", " + std::to_string(e.bytes >> 10) + " kB, last drawn in picture " +
                                  std::to_string(e.used));
                }
            },
    });
}

void TextCache::setFrame(uint64_t frame) {
    frame_ = frame;
    if (ownsMemory_) memory_->setFrame(frame);
}

TextCache::~TextCache() {
    // The textures go first, while the memory still knows this holder, and the fonts are closed
    // before the font engine shuts down.
    clear();
    memory_->forget(holderId_);
    for (auto& [k, f] : fonts_) TTF_CloseFont(f.font);
    fonts_.clear();
    TTF_Quit();
}

void TextCache::setFontFile(std::string path) {
    // Lines, widths and line skips were all measured with the old fonts, so none may outlive the
    // change.
    clear();
    for (auto& [k, f] : fonts_) TTF_CloseFont(f.font);
    fonts_.clear();
    widths_.clear();
    skips_.clear();
    override_ = std::move(path);
    loggedMissing_ = false;
}

std::string TextCache::resolveFile(bool bold) {
    if (exists(override_)) return override_;
    for (const char* p : bold ? kBoldFonts : kRegularFonts)
        if (exists(p)) return p;
    for (const char* p : bold ? kRegularFonts : kBoldFonts)
        if (exists(p)) return p;
    return {};
}

// Sizes are rounded to whole pixels so that nearly equal ones share fonts and textures: 23.6 and
// 24.3 both become 24, and 0.2 is raised to 1.
int TextCache::pixelSize(float sizePx) { return std::clamp(static_cast<int>(std::lround(sizePx)), 1, 1024); }

// Zero stands for no outline; one that is asked for is at least a pixel wide.
int TextCache::outlinePixels(const TextStyle& style) {
    return style.outline ? std::max(1, static_cast<int>(std::lround(style.outlineWidthPx))) : 0;
}

// The pointer belongs to the cache and holds until a later call closes that font to make room.
// line() therefore finishes with the fill font before it asks for the outline one.
TTF_Font* TextCache::font(int px, bool bold, int outline) {
    auto key = std::make_tuple(px, bold, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.asked = ++fontAsks_;
        return it->second.font;
    }
    if (fonts_.size() >= kMaxFonts) {
        auto oldest = fonts_.begin();
        for (auto it = fonts_.begin(); it != fonts_.end(); ++it)
            if (it->second.asked < oldest->second.asked) oldest = it;
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    std::string file = resolveFile(bold);
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), px);
    if (!f) {
        if (!loggedMissing_) {
            Log::error(file.empty() ? std::string("text: no font found; set PLUMTANGLE_FONT to a .ttf file")
                                    : "text: cannot open font " + file + ": " + TTF_GetError());
            loggedMissing_ = true;
        }
        // Failure is not stored, so the next call looks for a file again, while the message is
        // logged once until setFontFile() resets it.
        return nullptr;
    }
    // A single override file has one weight; bold is then drawn by the font engine.
    if (bold && file == override_) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // The outline is a setting of the opened font itself, which is why its width is part of the
    // font key.
    if (outline > 0) TTF_SetFontOutline(f, outline);
    fonts_.emplace(key, OpenFont{f, ++fontAsks_});
    return f;
}

bool TextCache::hasFont() { return font(16, true, 0) != nullptr; }

int TextCache::lineSkip(const TextStyle& style) {
    const auto key = std::make_pair(pixelSize(style.sizePx), style.bold);
    if (auto it = skips_.find(key); it != skips_.end()) return it->second;
    TTF_Font* f = font(key.first, key.second, 0);
    if (!f) return 0;  // not remembered: a font found later measures
    return skips_[key] = TTF_FontLineSkip(f);
}

int TextCache::lineWidth(std::string_view utf8, const TextStyle& style) {
    if (utf8.empty()) return 0;
    const int px = pixelSize(style.sizePx);
    std::string key(utf8);
    // The separator keeps text and size apart: without it "a1" at 2 pixels and "a" at 12 would
    // both read "a12b".
    key += '\x1f';
    key += std::to_string(px) + (style.bold ? "b" : "r");
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    TTF_Font* f = font(px, style.bold, 0);
    if (!f) return 0;
    int w = 0, h = 0;
    std::string s(utf8);
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    // A full table is emptied whole; widths are simply measured again when next asked for.
    if (widths_.size() >= kMaxMeasured) widths_.clear();
    widths_.emplace(std::move(key), w);
    return w;
}

TextCache::Line TextCache::line(std::string_view utf8, const TextStyle& style) {
    if (utf8.empty()) return {};
    int px = pixelSize(style.sizePx);
    int ow = outlinePixels(style);
    SDL_Color fc = sdlColor(style.color), oc = sdlColor(style.outlineColor);
    std::string key(utf8);
    key += '\x1f';
    key += std::to_string(px) + (style.bold ? "b" : "r") + std::to_string(fc.r) + ',' + std::to_string(fc.g) +
           ',' + std::to_string(fc.b);
    if (ow > 0) key += 'o' + std::to_string(ow) + ',' + std::to_string(oc.r) + ',' + std::to_string(oc.g) + ',' +
                       std::to_string(oc.b);
    if (auto it = index_.find(key); it != index_.end()) {
        it->second->used = frame_;
        // Splicing moves the node without invalidating its iterator, so index_ needs no update.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->line;
    }
    TTF_Font* f = font(px, style.bold, 0);
    if (!f) return {};
    std::string text(utf8);
    SDL_Surface* fs = argb(TTF_RenderUTF8_Blended(f, text.c_str(), fc));
    if (!fs) return {};
    SDL_Surface* os = nullptr;
    if (ow > 0)
        if (TTF_Font* of = font(px, style.bold, ow)) os = argb(TTF_RenderUTF8_Blended(of, text.c_str(), oc));
    const size_t styleAt = utf8.size() + 1;
    Line ln;
    ln.width = fs->w;
    ln.height = fs->h;
    if (os) {
        ln.outlineWidth = ow;
        ln.outlineW = os->w;
        ln.outlineH = os->h;
    }

    ++rendered_;
    // Textures of a line in this style that is no longer drawn, if they have room. Every line not
    // drawn lately is looked at: lines of other styles left behind by the last screen must not hide
    // the label's own from it.
    auto donor = lru_.end();
    for (auto it = lru_.end(); it != lru_.begin();) {
        --it;
        const Entry& e = *it;
        // In frame 10, lines used in 9 or 10 are kept, as they may still be on screen; one last
        // used in 8 can be taken.
        if (e.used + 1 >= frame_) break;  // the rest were drawn more recently still
        // The texture's full width counts here, not its old text's: a 48 wide texture that held 33
        // pixels can take 40. The height must match exactly.
        if (e.line.height != fs->h || e.fillW < fs->w || (e.line.outline != nullptr) != (os != nullptr)) continue;
        if (os && (e.line.outlineH != os->h || e.outlineW < os->w)) continue;
        if (e.key.compare(e.styleAt, std::string::npos, key, styleAt, std::string::npos) != 0) continue;
        donor = it;
        break;
    }
    if (donor != lru_.end()) {
        SDL_Rect area{0, 0, fs->w, fs->h};
        // Columns to the right of the new text keep their old pixels, so just the first ln.width
        // of them belong to this line.
        SDL_UpdateTexture(donor->line.fill, &area, fs->pixels, fs->pitch);
        ln.fill = donor->line.fill;
        if (os) {
            SDL_Rect oarea{0, 0, os->w, os->h};
            SDL_UpdateTexture(donor->line.outline, &oarea, os->pixels, os->pitch);
            ln.outline = donor->line.outline;
        }
        SDL_FreeSurface(fs);
        if (os) SDL_FreeSurface(os);
        // The old key must leave the index before it is overwritten, or the old text would still
        // lead to this entry. Byte counts stay as they are, since the textures keep their size.
        index_.erase(donor->key);
        donor->key = std::move(key);
        donor->styleAt = styleAt;  // where the new key's style starts: its text is another length
        donor->line = ln;
        donor->used = frame_;
        lru_.splice(lru_.begin(), lru_, donor);
        index_[lru_.front().key] = lru_.begin();
        return ln;
    }

    int fillW = 0, outlineW = 0;
    // Room is asked for before the textures exist, at 4 bytes a pixel: a 33 by 20 fill counts as 4
    // * 48 * 20 = 3840. This may drop entries through the callback above, so no list iterator is
    // held across it.
    memory_->reserve(4ull * roomyWidth(fs->w) * fs->h + (os ? 4ull * roomyWidth(os->w) * os->h : 0));
    ln.fill = newTexture(renderer_, fs, fillW);
    SDL_FreeSurface(fs);
    if (os) {
        ln.outline = ln.fill ? newTexture(renderer_, os, outlineW) : nullptr;
        SDL_FreeSurface(os);
        // When the outline texture fails, the line is kept with its fill alone; the zero height
        // also takes the outline out of the byte count below.
        if (!ln.outline) ln.outlineWidth = ln.outlineW = ln.outlineH = 0;
    }
    if (!ln.fill) return {};
    const size_t bytes = 4ull * fillW * ln.height + 4ull * outlineW * ln.outlineH;
    lru_.push_front({std::move(key), ln, bytes, frame_, styleAt, fillW, outlineW});
    index_[lru_.front().key] = lru_.begin();
    bytes_ += bytes;
    memory_->made(bytes);
    return ln;
}

void TextCache::evict(std::list<Entry>::iterator it) {
    SDL_DestroyTexture(it->line.fill);
    if (it->line.outline) SDL_DestroyTexture(it->line.outline);
    bytes_ -= it->bytes;
    memory_->destroyed(it->bytes);
    // The index entry goes first because its key is read from the list node erased next.
    index_.erase(it->key);
    lru_.erase(it);
}

void TextCache::dropUnusedSince(uint64_t frame) {
    for (auto it = lru_.begin(); it != lru_.end();) {
        // The next position is taken beforehand, since evict() erases the current node.
        auto next = std::next(it);
        if (it->used < frame) evict(it);
        it = next;
    }
}

// Entries go one by one through evict(), so that the memory is told of each texture's bytes.
void TextCache::clear() {
    while (!lru_.empty()) evict(std::prev(lru_.end()));
}

}  // namespace engine
