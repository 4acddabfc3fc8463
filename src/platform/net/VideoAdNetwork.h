#pragma once
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/net/SeenClock.h"

namespace engine {

class Engine;

// The desktop stand-in for the second video network, in test mode. Each placement ("video" is the
// skippable default, "rewardedVideo" the rewarded one) keeps one video loading or ready; a load
// takes `loadLatency` seconds of unscaled game time and fills with probability `fillRate`. A shown
// video runs `videoSeconds`; closing it earlier is Skipped, afterwards Finished; showing a placement
// that has nothing ready is Failed. A placement counts as ready until its video on screen closes. Results arrive from poll(), on the main thread.
// Nothing is shown on a hidden window: a video asked for then waits (holding game time, as one on
// screen does) and starts once the window is shown; one on screen stands still while it is hidden.
class VideoAdNetwork : public EngineSystem {
public:
    enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
    using ResultCallback = std::function<void(ShowResult)>;
    static constexpr const char* kDefaultPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    static VideoAdNetwork& of(Engine& e);  // added on first use
    explicit VideoAdNetwork(Engine& e) : engine_(&e) {}

    float loadLatency = 1.0f;
    float fillRate = 1.0f;
    float videoSeconds = 5.0f;

    void initialize(const std::string& gameId, bool testMode);
    bool initialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }

    bool isReady(const std::string& placement = kDefaultPlacement) const;
    void show(const std::string& placement, ResultCallback onResult);

    // The video on screen: its placement (empty when none) and the seconds before it may be
    // closed as watched.
    const std::string& onScreen() const { return showing_; }
    // A video asked for while the window is hidden, not on screen yet.
    bool showPending() const { return !pending_.empty(); }
    float secondsLeft() const;
    void closeOnScreen();  // the player's close button

    // Headless scripting: the next loads of a placement fill or fail in this order; the next
    // shown video breaks off with Failed.
    void scriptFill(const std::string& placement, bool fills);
    void scriptPlaybackFailure() {
        failNextShow_ = true;
        wakeNextFrame();
    }

    // Delivers results, finishes loads and asks to be woken for the next: the next frame while results
    // wait for delivery or a scripted failure is due, the next load's end otherwise.
    void poll() override;
    bool holdsGameTime() const override { return !showing_.empty() || !pending_.empty(); }

private:
    struct Slot {
        bool loading = false, ready = false, willFill = false;
        double readyAt = 0;
    };
    void startLoad(const std::string& placement);
    void finish(ShowResult r);
    void startShowing(const std::string& placement, ResultCallback onResult);
    bool windowHidden() const;
    double now() const;  // the engine's unscaled time
    double seenNow() const { return seen_.at(now()); }

    Engine* engine_;
    std::string gameId_;
    bool initialized_ = false, testMode_ = false;
    std::map<std::string, Slot> slots_;
    std::map<std::string, std::deque<bool>> script_;
    std::string showing_;
    double shownAt_ = 0;  // on the seen clock
    ResultCallback callback_;
    std::string pending_;  // asked for while hidden
    ResultCallback pendingCallback_;
    SeenClock seen_;
    bool failNextShow_ = false;
    std::vector<std::function<void()>> queued_;
    std::minstd_rand rng_{20240602};
};

}  // namespace engine
