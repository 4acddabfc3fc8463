#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// What the renderer's textures hold, shared by the caches that make them: the bytes of every live
// texture (width * height * 4), its peak, and one budget for all of them. Past the budget the least
// recently drawn texture of any cache goes first, but never one drawn in the current or the previous
// picture: those are what the screen shows, and dropping them would only make them again at once.
class TextureMemory {
public:
    static constexpr size_t kDefaultBudget = 13u << 19;  // 6.5 MB
    explicit TextureMemory(size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

    // A cache that can give textures back: the picture its least recently drawn texture was last
    // drawn in (none: ~0), a call that drops that texture, and a listing of what it holds.
    struct Holder {
        std::function<uint64_t()> oldestUse;
        std::function<void()> dropOldest;
        std::function<void(std::vector<std::string>&)> describe;
    };
    // Returns an id for forget().
    int add(Holder holder);
    void forget(int id);

    // Makes room for `bytes` more within the budget, as far as the rule above allows.
    void reserve(size_t bytes);
    void made(size_t bytes);
    void destroyed(size_t bytes);

    // Pictures stamp what they draw; from here on the picture `frame` is the current one.
    void setFrame(uint64_t frame);
    // The picture about to be drawn hides the last one (a full-screen advert comes up): what the last
    // picture drew loses its protection.
    void hidePrevious() { protectFrom_ = frame_ + 1; }
    uint64_t frame() const { return frame_; }

    size_t bytes() const { return bytes_; }
    size_t peakBytes() const { return peak_; }
    size_t budget() const { return budget_; }
    void setBudget(size_t bytes) { budget_ = bytes; }
    // One line per texture held when the peak was reached (taken at the end of that picture).
    const std::vector<std::string>& atPeak() const { return atPeak_; }

private:
    size_t budget_;
    size_t bytes_ = 0, peak_ = 0;
    uint64_t frame_ = 0, protectFrom_ = 0;
    bool newPeak_ = false;
    std::vector<std::pair<int, Holder>> holders_;
    int nextId_ = 0;
    std::vector<std::string> atPeak_;
};

}  // namespace engine
