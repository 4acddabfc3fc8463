#include "play/Autoplayer.h"

#include <algorithm>
#include <array>

#include "board/BoardCheck.h"
#include "board/Fruit.h"
#include "play/GlobalValues.h"
#include "platform/MainCamera.h"
#include "platform/SceneObject.h"
#include "platform/input.h"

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
    }
    auto it = strategies_.find(scene);
    if (it != strategies_.end()) it->second(*this);
}

engine::Vec2 Autoplayer::toScreen(engine::Vec2 world) const {
    engine::MainCamera* cam = engine::MainCamera::current(*engine_);
    return cam ? cam->worldToScreen(world) : world;
}

namespace {

struct Cell {
    engine::ObjectRef tile;
    int kind = 0;
    bool plain = false;
};

// Depth-first search for the longest simple path over same-kind neighbours; the budget keeps a freak board
// (one kind almost everywhere) from costing more than a moment.
class ChainSearch {
public:
    explicit ChainSearch(const std::array<Cell, 49>& cells) : cells_(cells) {}

    std::vector<int> run() {
        for (int start = 0; start < 49 && budget_ > 0; ++start) {
            if (!cells_[size_t(start)].tile) continue;
            used_.fill(false);
            path_.clear();
            visit(start);
        }
        return best_;
    }

private:
    static bool clears(const std::vector<int>& p, const std::array<Cell, 49>& cells) {
        if (p.size() >= 3) return true;
        return p.size() == 2 && cells[size_t(p[0])].plain && cells[size_t(p[1])].plain;
    }

    void visit(int at) {
        if (--budget_ <= 0) return;
        used_[size_t(at)] = true;
        path_.push_back(at);
        if (path_.size() > best_.size() && clears(path_, cells_)) best_ = path_;
        const int c = at / 7, r = at % 7;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                const int nc = c + dc, nr = r + dr;
                if ((!dc && !dr) || nc < 0 || nc > 6 || nr < 0 || nr > 6) continue;
                const int n = nc * 7 + nr;
                if (used_[size_t(n)] || !cells_[size_t(n)].tile || cells_[size_t(n)].kind != cells_[size_t(at)].kind) continue;
                visit(n);
            }
        path_.pop_back();
        used_[size_t(at)] = false;
    }

    const std::array<Cell, 49>& cells_;
    std::array<bool, 49> used_{};
    std::vector<int> path_, best_;
    long budget_ = 40000;
};

}  // namespace

std::vector<engine::ObjectRef> Autoplayer::longestChain() {
    std::array<Cell, 49> cells{};
    for (const auto& e : GlobalValues::FruitMap) {
        Fruit* f = Fruit::of(e);
        if (!f || f->isDestroy) continue;
        const int c = int(f->positionMap.x), r = int(f->positionMap.y);
        if (c < 0 || c > 6 || r < 0 || r > 6) continue;
        cells[size_t(c * 7 + r)] = {e, f->type, f->FruitPower == 0};
    }
    std::vector<engine::ObjectRef> out;
    for (int i : ChainSearch(cells).run()) out.push_back(cells[size_t(i)].tile);
    return out;
}

void Autoplayer::playBoard() {
    engine::Input& in = engine_->input();
    if (phase_ == Phase::Waiting) {
        if (!GlobalValues::cdstart || GlobalValues::isPause || GlobalValues::isWinUI || GlobalValues::isGameoverUI) return;
        if (!BoardCheck::settled()) return;
        plan_ = longestChain();
        if (plan_.empty()) return;
        const engine::Vec3 p = plan_[0]->position();
        in.scriptDown(toScreen({p.x, p.y}));
        next_ = 1;
        hold_ = framesPerTile;
        phase_ = Phase::Dragging;
        return;
    }
    if (--hold_ > 0) return;
    if (next_ < plan_.size()) {
        if (engine::SceneObject* t = plan_[next_].get()) {
            const engine::Vec3 p = t->position();
            in.scriptMove(toScreen({p.x, p.y}));
        }
        ++next_;
        hold_ = framesPerTile;
        return;
    }
    in.scriptUp();
    phase_ = Phase::Waiting;
    plan_.clear();
}
