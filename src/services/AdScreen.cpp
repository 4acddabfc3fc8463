#include "services/AdScreen.h"

#include <cmath>
#include <string>

#include "platform/net/ads.h"
#include "platform/ui/ui.h"
#include "platform/net/video_ads.h"
#include "ui/UiTextStyle.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

using namespace engine;

void AdScreen::onFrame() {
    Engine& e = object().engine();
    if (!ads_) ads_ = &AdNetwork::of(e);
    if (!video_) video_ = &VideoAdNetwork::of(e);

    const bool bannerUp = ads_->visibleBanner() != nullptr;
    if (bannerUp && !banner_) {
        SceneObject& b = e.create(kBannerName);
        b.add<UiRect>(Vec2{0.5f, 1.0f}, Vec2{0, -40}, Vec2{540, 80});
        b.add<UiImage>("ad_banner").raycastTarget = true;
        SceneObject& t = e.create("Text", &b);
        t.add<UiRect>().stretch();
        textstyle::kAdvertBanner.addTo(t, "Test advert");
        banner_ = b.ref();
    } else if (!bannerUp && banner_) {
        e.destroy(banner_);
        banner_ = {};
    }

    AdUnit* full = ads_->onScreen();
    const std::string& placement = video_->onScreen();
    const bool anyUp = full || !placement.empty();
    const bool rewarded = (full && full->format() == AdUnit::Format::RewardedVideo) ||
                          placement == VideoAdNetwork::kRewardedPlacement || placement == VideoAdNetwork::kDefaultPlacement;
    // An advert that follows another in the same frame gets a screen of its own kind, not the
    // title of the one before.
    if (anyUp && screen_ && rewarded != screenRewarded_) {
        e.destroy(screen_);
        screen_ = {};
        countdown_ = {};
    }
    if (anyUp && !screen_) {
        buildScreen(rewarded);
        screenRewarded_ = rewarded;
    } else if (!anyUp && screen_) {
        e.destroy(screen_);
        screen_ = {};
        countdown_ = {};
    }
    if (SceneObject* c = countdown_.get()) {
        const float left = full ? ads_->secondsLeft() : video_->secondsLeft();
        const bool isVideo = !placement.empty() || (full && full->format() == AdUnit::Format::RewardedVideo);
        std::string text;
        if (!isVideo) text = "Close the advert to go on";
        else if (left > 0) text = "Video ends in " + std::to_string(int(std::ceil(left))) + " s";
        else text = "Video watched: close to go on";
        c->get<UiText>()->text = text;
        // The label shows the seconds left rounded up: the next one is due when the shown one is over.
        if (isVideo && left > 0) wakeAfterUnscaled(left - (std::ceil(left) - 1));
    }
}

void AdScreen::buildScreen(bool rewarded) {
    Engine& e = object().engine();
    SceneObject& s = e.create(kScreenName);
    s.add<UiRect>().stretch();
    s.add<UiImage>("ad_screen");  // a raycast target: nothing under the advert takes a press

    // The texts keep inside the card the advert art draws (420 wide), shrinking to fit it.
    SceneObject& title = e.create("Title", &s);
    title.add<UiRect>(Vec2{0.5f, 0.0f}, Vec2{0, 385}, Vec2{380, 80});
    textstyle::kAdvertTitle.addTo(title, rewarded ? "Test video" : "Test advert");

    SceneObject& sub = e.create("Network", &s);
    sub.add<UiRect>(Vec2{0.5f, 0.0f}, Vec2{0, 445}, Vec2{380, 40});
    textstyle::kAdvertNote.addTo(sub, "Test mode: no real advert is shown").bold = false;

    SceneObject& cd = e.create("Countdown", &s);
    cd.add<UiRect>(Vec2{0.5f, 0.0f}, Vec2{0, 545}, Vec2{380, 50});
    textstyle::kAdvertCountdown.addTo(cd, "");
    countdown_ = cd.ref();

    SceneObject& close = e.create(kCloseName, &s);
    // A white cross on the advert's light stripes would hardly show: it stands on a dark disc.
    close.add<UiRect>(Vec2{1.0f, 0.0f}, Vec2{-52, 52}, Vec2{72, 72});
    close.add<UiImage>("disc", palette::kAdvertInk);
    SceneObject& cross = e.create("Cross", &close);
    cross.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{64, 64});
    cross.add<UiImage>("icon_close").raycastTarget = false;
    close.add<UiButton>([self = engine::Ref<AdScreen>(this)] {
        if (AdScreen* a = self.get()) a->closePressed();
    });
    screen_ = s.ref();
}

void AdScreen::closePressed() {
    // The ad network comes first, the same precedence the countdown gives it.
    if (ads_ && ads_->onScreen()) ads_->closeOnScreen();
    else if (video_) video_->closeOnScreen();
}
