#pragma once
#include "platform/core/ObjectRef.h"
#include "platform/core/Behaviour.h"

namespace engine {
class AdNetwork;
class VideoAdNetwork;
}  // namespace engine

// How the test-mode adverts look on the desktop: a banner strip along the bottom of the play
// area and, while a full-screen advert or video runs, a screen that covers everything with its
// countdown and a close button. The pieces are top-level objects made when needed, so they draw
// over the scene in front of them; a scene load takes them away and the next frame puts back
// whatever is still on screen.
class AdScreen : public engine::Cloneable<AdScreen, engine::Behaviour> {
public:
    static constexpr const char* kBannerName = "AdBanner";
    static constexpr const char* kScreenName = "AdScreen";
    static constexpr const char* kCloseName = "AdClose";

    AdScreen() = default;
    AdScreen(const AdScreen& o) : Cloneable(o) {}

    // Follows what the networks show (each asks for the frame after a change); while a video runs,
    // asks to be woken at the next whole second of its countdown.
    void onFrame() override;
    void references(engine::RefVisitor& v) override { v(banner_, screen_, countdown_); }

private:
    void buildScreen(bool rewarded);
    void closePressed();

    engine::AdNetwork* ads_ = nullptr;
    engine::VideoAdNetwork* video_ = nullptr;
    engine::ObjectRef banner_, screen_, countdown_;
    bool screenRewarded_ = false;
};
