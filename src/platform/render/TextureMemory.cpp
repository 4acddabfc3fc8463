/*
 * Keeps one byte count for the textures of several caches; reserve() has whichever holds the least
 * recently drawn texture drop it, and counts on that drop calling destroyed() to bring the total
 * down.
 */
#include "platform/render/TextureMemory.h"

#include <algorithm>

namespace engine {

int TextureMemory::add(Holder holder) {
    holders_.emplace_back(nextId_, std::move(holder));
    return nextId_++;
}

void TextureMemory::forget(int id) {
    std::erase_if(holders_, [id](const auto& h) { return h.first == id; });
}

void TextureMemory::reserve(size_t bytes) {
    // In picture 10 this is 9, so textures last drawn in 8 or earlier may go; after hidePrevious()
    // in picture 9 it is 10, and those of 9 may go too.
    const uint64_t shown = std::max(frame_ > 0 ? frame_ - 1 : 0, protectFrom_);
    while (bytes_ + bytes > budget_) {
        Holder* oldest = nullptr;
        uint64_t when = ~0ull;
        for (auto& [id, h] : holders_) {
            const uint64_t use = h.oldestUse();
            if (use < when) {
                when = use;
                oldest = &h;
            }
        }
        // May return still over budget; an empty holder's ~0 is never picked.
        if (!oldest || when >= shown) return;
        oldest->dropOldest();
    }
}

void TextureMemory::made(size_t bytes) {
    bytes_ += bytes;
    if (bytes_ > peak_) {
        peak_ = bytes_;
        newPeak_ = true;
    }
}

// Clamped so the unsigned total stops at 0 instead of wrapping.
void TextureMemory::destroyed(size_t bytes) { bytes_ -= std::min(bytes, bytes_); }

void TextureMemory::setFrame(uint64_t frame) {
    if (newPeak_) {
        // The picture that reached the peak is complete: what it held is what it needed.
        newPeak_ = false;
        atPeak_.clear();
        for (auto& [id, h] : holders_)
            if (h.describe) h.describe(atPeak_);
    }
    frame_ = frame;
}

}  // namespace engine
