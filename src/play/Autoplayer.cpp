/*
 * Runs the strategy registered for the active scene once per poll; the built-in one plays the
 * board by scripting the pointer. It alternates between two phases: while waiting it plans a chain
 * and presses on the first tile, while dragging it moves one tile per hold and releases after the
 * last. Plans come from a depth-first search over a 7 x 7 snapshot of the tiles, which a limited
 * skill first narrows to what one look takes in. The plan, the phase and the frame counters last
 * from poll to poll, so a scene change resets them.
 */
#include "play/Autoplayer.h"

#include <algorithm>
#include <array>

#include "board/BoardCheck.h"
#include "board/Fruit.h"
#include "board/TilePower.h"
#include "board/GlobalValues.h"
#include "platform/render/MainCamera.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Input.h"
#include "platform/core/Engine.h"

Autoplayer::Autoplayer(engine::Engine& e) : engine_(&e) {
    auto play = [](Autoplayer& a) { a.playBoard(); };
    setStrategy("Play", play);
    setStrategy("play", play);
}

Autoplayer& Autoplayer::install(engine::Engine& e) {
    if (Autoplayer* a = e.system<Autoplayer>()) return *a;
    return e.addSystem<Autoplayer>(e);
}

void Autoplayer::poll() {
    const std::string scene = engine_->activeSceneName();
    if (scene != scene_) {
        // A new scene: nothing planned in the old one applies, and a held pointer is let go.
        if (phase_ == Phase::Dragging) engine_->input().scriptUp();
        scene_ = scene;
        phase_ = Phase::Waiting;
        plan_.clear();
        lookWait_ = -1;
    }
    auto it = strategies_.find(scene);
    // Returning before the wake request means a scene without a strategy is not kept running by
    // the autoplayer.
    if (it == strategies_.end()) return;
    it->second(*this);
    wakeNextFrame();  // it looks, waits and drags frame by frame
}

engine::Vec2 Autoplayer::toScreen(engine::Vec2 world) const {
    engine::MainCamera* cam = engine::MainCamera::current(*engine_);
    return cam ? cam->worldToScreen(world) : world;
}

namespace {

// One board cell as the search sees it; a null `tile` marks a cell that is empty, out of view or
// being destroyed.
struct Cell {
    engine::ObjectRef tile;
    int kind = 0;
    bool plain = false;
};

// Depth-first search for the longest simple path over same-kind neighbours; the budget keeps a freak board
// (one kind almost everywhere) from costing more than a moment.
class ChainSearch {
public:
    ChainSearch(const std::array<Cell, 49>& cells, size_t longest) : cells_(cells), longest_(longest) {}

    std::vector<int> run() {
        // The budget is shared by all starting cells, and the search ends early once a chain of
        // the wanted length is found.
        for (int start = 0; start < 49 && budget_ > 0 && best_.size() < longest_; ++start) {
            if (!cells_[size_t(start)].tile) continue;
            used_.fill(false);
            path_.clear();
            visit(start);
        }
        return best_;
    }

private:
    // Three tiles or more clear whatever they carry, a pair only when both are plain.
    static bool clears(const std::vector<int>& p, const std::array<Cell, 49>& cells) {
        if (p.size() >= 3) return true;
        return p.size() == 2 && cells[size_t(p[0])].plain && cells[size_t(p[1])].plain;
    }

    void visit(int at) {
        if (--budget_ <= 0) return;
        used_[size_t(at)] = true;
        path_.push_back(at);
        // Only a strictly longer path replaces the best, so the first one found wins a tie. A path
        // that does not clear yet is still extended.
        if (path_.size() > best_.size() && clears(path_, cells_)) best_ = path_;
        if (path_.size() >= longest_) {
            path_.pop_back();
            used_[size_t(at)] = false;
            return;
        }
        // Cells are numbered column * 7 + row: 17 is column 2, row 3, and its neighbours are 9 to
        // 11, 16, 18 and 23 to 25.
        const int c = at / 7, r = at % 7;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                const int nc = c + dc, nr = r + dr;
                if ((!dc && !dr) || nc < 0 || nc > 6 || nr < 0 || nr > 6) continue;
                const int n = nc * 7 + nr;
                if (used_[size_t(n)] || !cells_[size_t(n)].tile || cells_[size_t(n)].kind != cells_[size_t(at)].kind) continue;
                visit(n);
            }
        // Backtracking: the cell is freed again so that other paths from the same start can pass
        // through it.
        path_.pop_back();
        used_[size_t(at)] = false;
    }

    const std::array<Cell, 49>& cells_;
    std::array<bool, 49> used_{};
    std::vector<int> path_, best_;
    size_t longest_;
    long budget_ = 40000;
};

}  // namespace

std::vector<engine::ObjectRef> Autoplayer::longestChain() { return longestChainWithin(std::vector<bool>(49, true), 49); }

// `visible` must hold 49 entries. A `longest` below 2 is raised to 2, as a single tile never
// clears.
std::vector<engine::ObjectRef> Autoplayer::longestChainWithin(const std::vector<bool>& visible, int longest) {
    std::array<Cell, 49> cells{};
    for (const auto& e : GlobalValues::FruitMap) {
        Fruit* f = Fruit::of(e);
        if (!f || f->isDestroy) continue;
        const int c = int(f->positionMap.x), r = int(f->positionMap.y);
        if (c < 0 || c > 6 || r < 0 || r > 6 || !visible[size_t(c * 7 + r)]) continue;
        cells[size_t(c * 7 + r)] = {e, f->type, f->FruitPower == TilePower::Plain};
    }
    std::vector<engine::ObjectRef> out;
    for (int i : ChainSearch(cells, size_t(std::max(2, longest))).run()) out.push_back(cells[size_t(i)].tile);
    return out;
}

void Autoplayer::setSkill(const AutoplaySkill& skill, uint64_t seed) {
    skill_ = skill;
    rng_.seed(seed ^ 0x5eedba11u);
    // Rounded to whole frames at 60 a second: 0.1 s gives 6, 0.15 s gives 9. Only the expert drags
    // at this fixed pace; the others draw a new hold for each tile.
    framesPerTile = std::max(1, int(skill.dragSecondsPerTile * 60 + 0.5f));
    lookWait_ = -1;
}

// Seconds to frames at 60 a second, at least one. With jitter, 0.8 s becomes anything from 34 to
// 62 frames.
int Autoplayer::framesFor(float seconds, bool jitter) {
    float s = seconds;
    if (jitter) s *= std::uniform_real_distribution<float>(0.7f, 1.3f)(rng_);
    return std::max(1, int(s * 60 + 0.5f));
}

std::vector<engine::ObjectRef> Autoplayer::look() {
    // The gaze lands on a random cell; the window it takes in is moved inside the board.
    const int w = std::min(7, skill_.viewColumns), h = std::min(7, skill_.viewRows);
    // A view 5 columns wide can start at column 0, 1 or 2; a full-width view starts at 0.
    const int c0 = std::uniform_int_distribution<int>(0, 7 - w)(rng_);
    const int r0 = std::uniform_int_distribution<int>(0, 7 - h)(rng_);
    std::vector<bool> visible(49, false);
    std::uniform_real_distribution<float> chance(0, 1);
    for (int c = c0; c < c0 + w; ++c)
        for (int r = r0; r < r0 + h; ++r) visible[size_t(c * 7 + r)] = true;
    // Each power tile is rolled for separately, and an overlooked one also breaks the chains that
    // would have run through it.
    if (skill_.powerOverlookRate > 0)
        for (const auto& e : GlobalValues::FruitMap) {
            Fruit* f = Fruit::of(e);
            if (!f || !TilePower::find(f->FruitPower)) continue;
            const int c = int(f->positionMap.x), r = int(f->positionMap.y);
            if (c >= 0 && c <= 6 && r >= 0 && r <= 6 && chance(rng_) < skill_.powerOverlookRate)
                visible[size_t(c * 7 + r)] = false;
        }
    const bool spotted = skill_.longSpotRate > 0 && chance(rng_) < skill_.longSpotRate;
    std::vector<engine::ObjectRef> plan = longestChainWithin(visible, spotted ? 49 : skill_.longestWanted);
    // A slip keeps at least two tiles and drops at least one: a chain of five is cut to two, three
    // or four.
    if (plan.size() >= 3 && chance(rng_) < skill_.mistakeRate)
        plan.resize(std::uniform_int_distribution<size_t>(2, plan.size() - 1)(rng_));
    return plan;
}

// One step of the play loop per call. The game-state checks apply only while waiting, so a drag
// already begun runs on to its release.
void Autoplayer::playBoard() {
    engine::Input& in = engine_->input();
    if (phase_ == Phase::Waiting) {
        if (!GlobalValues::cdstart || GlobalValues::isPause || GlobalValues::isWinUI || GlobalValues::isGameoverUI) return;
        if (skill_.isExpert()) {
            if (!BoardCheck::stillToTheEye(skill_.stillSpeed)) return;
            plan_ = longestChain();
        } else {
            // A person takes in the board while the tiles are still landing, then looks part by part
            // once they look still.
            if (lookWait_ < 0) lookWait_ = framesFor(skill_.reactionSeconds, true);
            if (lookWait_ > 0) --lookWait_;
            // The count stays at 0 while the board still moves, so the look follows in the first
            // still frame without a second reaction time.
            if (lookWait_ > 0 || !BoardCheck::stillToTheEye(skill_.stillSpeed)) return;
            plan_ = look();
            if (plan_.empty()) {
                // Nothing found: the gaze moves on after about 15 frames, not after a full
                // reaction time.
                lookWait_ = framesFor(0.25f, true);
                return;
            }
            // Back to -1, so the next chain starts with a newly drawn reaction time.
            lookWait_ = -1;
        }
        if (plan_.empty()) return;
        // The plan was made in this same call, so its first tile is used without the null check
        // that later tiles need.
        const engine::Vec3 p = plan_[0]->position();
        in.scriptDown(toScreen({p.x, p.y}));
        next_ = 1;
        hold_ = skill_.isExpert() ? framesPerTile : framesFor(skill_.dragSecondsPerTile, true);
        phase_ = Phase::Dragging;
        return;
    }
    // Every tile gets a full hold, the last one too: at 6 frames a tile, three tiles mean a press
    // at frame 0, moves at 6 and 12 and the release at 18.
    if (--hold_ > 0) return;
    if (next_ < plan_.size()) {
        // The position is read at the moment of the move, as the tile may have shifted since
        // planning. A tile that is gone is skipped but still costs its hold.
        if (engine::SceneObject* t = plan_[next_].get()) {
            const engine::Vec3 p = t->position();
            in.scriptMove(toScreen({p.x, p.y}));
        }
        ++next_;
        hold_ = skill_.isExpert() ? framesPerTile : framesFor(skill_.dragSecondsPerTile, true);
        return;
    }
    in.scriptUp();
    phase_ = Phase::Waiting;
    plan_.clear();
}
