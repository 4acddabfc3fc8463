#pragma once
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/net/AdUnit.h"
#include "platform/core/EngineSystem.h"
#include "platform/net/SeenClock.h"

namespace engine {

class Engine;

// The desktop stand-in for the mobile ads network, in test mode. A load completes after
// `loadLatency` seconds of unscaled game time (so it neither speeds up with the time scale nor
// depends on the machine) and fills with probability `fillRate`; tests may script the next fills
// instead. Full-screen adverts stay on screen until closed: a rewarded video pays its reward after
// `videoSeconds`. Every event is delivered from poll(), on the main thread.
class AdNetwork : public EngineSystem {
public:
    static AdNetwork& of(Engine& e);  // added on first use
    explicit AdNetwork(Engine& e) : engine_(&e) {}

    float loadLatency = 1.0f;
    float fillRate = 1.0f;
    float videoSeconds = 5.0f;
    double rewardAmount = 10;
    std::string rewardType = "seconds";

    void initialize(const std::string& appId);
    const std::string& appId() const { return appId_; }
    bool initialized() const { return initialized_; }

    std::shared_ptr<AdUnit> createBanner(const std::string& unitId);
    std::shared_ptr<AdUnit> createInterstitial(const std::string& unitId);
    // The one shared rewarded-video object of the network.
    std::shared_ptr<AdUnit> rewardBasedVideo();

    // Every load asked for, in order, with the extras it carried.
    struct LoadRecord {
        AdUnit::Format format;
        std::string unitId;
        AdRequest request;
    };
    const std::vector<LoadRecord>& loads() const { return loads_; }

    // The full-screen advert on screen, or null; the banner to draw, or null. Nothing is shown on a
    // hidden window: an advert asked for then waits (holding game time, as one on screen does) and
    // comes up once the window is shown; a rewarded video on screen stands still while it is hidden.
    AdUnit* onScreen() const;
    bool showPending() const { return !pendingShow_.expired(); }
    AdUnit* visibleBanner() const;
    // Seconds left of the rewarded video on screen (0 for an interstitial or once paid out).
    float secondsLeft() const;
    // The player's close button on the advert on screen.
    void closeOnScreen();

    // Headless scripting: the next loads of a format fill (true) or fail (false) in this order,
    // before the fill rate is consulted again.
    void scriptFill(AdUnit::Format f, bool fills);

    // Delivers what is due and asks to be woken when the next load or rewarded video ends.
    void poll() override;
    bool holdsGameTime() const override { return onScreen() != nullptr || showPending(); }

private:
    friend class AdUnit;
    void startLoad(AdUnit& u, const AdRequest& r);
    void startShow(AdUnit& u);
    bool windowHidden() const;
    double seenNow() const { return seen_.at(now()); }
    std::shared_ptr<AdUnit> make(AdUnit::Format f, const std::string& unitId);
    double now() const;  // the engine's unscaled time
    template <class F>
    void post(F&& f) {
        queued_.push_back(std::forward<F>(f));
        wakeNextFrame();
    }

    Engine* engine_;
    std::string appId_;
    bool initialized_ = false;
    std::vector<std::shared_ptr<AdUnit>> units_;
    std::shared_ptr<AdUnit> shared_;
    std::vector<LoadRecord> loads_;
    std::deque<bool> script_[3];
    std::vector<std::function<void()>> queued_;
    std::weak_ptr<AdUnit> pendingShow_;  // asked for while hidden
    SeenClock seen_;
    std::minstd_rand rng_{20240601};
};

}  // namespace engine
