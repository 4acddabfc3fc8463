#pragma once
// A built-in player for --autoplay. It acts through the pointer, as a person would: in the play scene it
// waits until the board looks still (no tile moving faster than the skill's `stillSpeed`), picks a
// longest chain that clears, presses on its first tile, moves across
// each tile at a human pace and releases. Scenes without a strategy are left alone. A skill below the
// expert's sees only part of the board per look, reacts and drags slower and slips (AutoplaySkill).
//
//   Autoplayer::install(engine);   // once, before or after the first scene load
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Vec2.h"
#include "play/AutoplaySkill.h"

namespace engine {
class Engine;
}  // namespace engine

class Autoplayer : public engine::EngineSystem {
public:
    // Called once per frame while its scene is active, before the frame steps see the pointer.
    using Strategy = std::function<void(Autoplayer&)>;

    explicit Autoplayer(engine::Engine& e);
    // Adds the autoplayer to the engine, or returns the one already there.
    static Autoplayer& install(engine::Engine& e);

    void setStrategy(const std::string& sceneName, Strategy s) {
        strategies_[sceneName] = std::move(s);
        wakeNextFrame();
    }
    // The strategy in force for a scene (empty when none), so another can wrap it.
    Strategy strategy(const std::string& sceneName) const {
        auto it = strategies_.find(sceneName);
        return it == strategies_.end() ? Strategy() : it->second;
    }
    engine::Engine& engine() const { return *engine_; }

    // A longest chain on the board that would clear when released, in drawing order; empty when none.
    static std::vector<engine::ObjectRef> longestChain();
    // The same among the cells `visible` marks (column * 7 + row), no longer than `longest` tiles.
    static std::vector<engine::ObjectRef> longestChainWithin(const std::vector<bool>& visible, int longest);

    // Plays at this skill from now on; `seed` fixes its looks and slips (its own draws, so the game's
    // random sequence is the same whoever plays).
    void setSkill(const AutoplaySkill& skill, uint64_t seed);
    const AutoplaySkill& skill() const { return skill_; }
    // World point to the output pixels the pointer reports.
    engine::Vec2 toScreen(engine::Vec2 world) const;

    int framesPerTile = 6;  // about a tenth of a second on each tile
    // Set by a strategy once the autoplayed run has reached its end; the runner then stops.
    bool finished = false;

    // A scene the autoplayer plays is never left to sleep: it asks for every frame.
    void poll() override;

private:
    void playBoard();
    // One look at part of the board, as the skill sees it: a chain to play, or empty.
    std::vector<engine::ObjectRef> look();
    int framesFor(float seconds, bool jitter);

    engine::Engine* engine_;
    std::unordered_map<std::string, Strategy> strategies_;
    std::string scene_;

    enum class Phase { Waiting, Dragging };
    Phase phase_ = Phase::Waiting;
    std::vector<engine::ObjectRef> plan_;
    size_t next_ = 0;
    int hold_ = 0;
    AutoplaySkill skill_;
    std::mt19937_64 rng_;
    int lookWait_ = -1;  // frames until the next look; -1 before the board came to rest
};
