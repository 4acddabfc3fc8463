#pragma once
#include <functional>
#include <map>
#include <string>

namespace engine {

class AdNetwork;

// What goes out with every load: the targeting extras (the consent flag "npa" among them).
struct AdRequest {
    std::map<std::string, std::string> extras;
    AdRequest& addExtra(std::string key, std::string value) {
        extras[std::move(key)] = std::move(value);
        return *this;
    }
};

// One advert of the mobile ads network: a banner view, an interstitial or the shared rewarded video.
// Its events are single slots (assigning replaces), delivered by the network's poll on the main thread.
class AdUnit {
public:
    enum class Format { Banner, Interstitial, RewardedVideo };
    enum class State { Idle, Loading, Loaded, Showing, Destroyed };

    struct Events {
        std::function<void()> loaded;
        std::function<void(const std::string& message)> failedToLoad;
        std::function<void()> opening;
        std::function<void()> started;  // rewarded video only
        std::function<void(double amount, const std::string& type)> rewarded;
        std::function<void()> closed;
        std::function<void()> leftApplication;
    };

    Format format() const { return format_; }
    const std::string& unitId() const { return unitId_; }
    State state() const { return state_; }
    // An advert on screen still counts as loaded until it is closed.
    bool isLoaded() const { return state_ == State::Loaded || state_ == State::Showing; }
    Events events;

    void load(const AdRequest& request, const std::string& unitId = {});
    void show();  // a full-screen advert only when loaded; a banner becomes visible
    void hide();  // banners
    void destroy();
    bool visible() const { return visible_; }

private:
    friend class AdNetwork;
    AdUnit(AdNetwork& net, Format f, std::string unitId) : net_(&net), format_(f), unitId_(std::move(unitId)) {}

    AdNetwork* net_;
    Format format_;
    std::string unitId_;
    State state_ = State::Idle;
    bool visible_ = false;      // banner shown (it draws only once loaded)
    double readyAt_ = 0;        // unscaled time at which the pending load completes
    bool willFill_ = false;
    double shownAt_ = 0;  // on the network's seen clock
    bool rewardPaid_ = false;
};

}  // namespace engine
