#include "shell/FlowAutoplay.h"

#include <memory>

#include "platform/ui/UiRect.h"
#include "platform/net/ads.h"
#include "platform/device/Input.h"
#include "platform/net/video_ads.h"
#include "play/Autoplayer.h"
#include "services/AdScreen.h"
#include "shell/MenuAutoplay.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

using engine::Engine;
using engine::SceneObject;
using engine::UiButton;

namespace {

// One press at a time: down on the button's centre, up a few frames later, then a rest.
struct Tap {
    int frames = 0;
    bool busy(Engine& e) {
        if (frames > 0 && --frames == 20) e.input().scriptUp();
        return frames > 0;
    }
    void press(Engine& e, UiButton& b) {
        const engine::RectF r = b.object().get<engine::UiRect>()->screenRect();
        e.input().scriptDown({r.x + r.w / 2, r.y + r.h / 2});
        frames = 24;
    }
};

bool shownIn(Engine& e, const char* root, const char* button, UiButton*& out) {
    SceneObject* o = e.find(root);
    out = o ? MenuAutoplay::shownButtonIn(*o, button) : nullptr;
    return o != nullptr;
}

}  // namespace

void FlowAutoplay::install(Autoplayer& player, bool endAtResult) {
    auto tap = std::make_shared<Tap>();
    for (const char* scene : {"Play", "play"}) {
        Autoplayer::Strategy inner = player.strategy(scene);
        player.setStrategy(scene, [tap, inner, endAtResult](Autoplayer& a) {
            Engine& e = a.engine();
            if (tap->busy(e)) return;
            UiButton* b = nullptr;
            // An advert covers everything: wait until it counts as watched, then close it.
            // (The look for its close button walks every object, so it waits for an advert on screen.)
            engine::AdNetwork& ads = engine::AdNetwork::of(e);
            engine::VideoAdNetwork& videos = engine::VideoAdNetwork::of(e);
            UiButton* close = ads.onScreen() || !videos.onScreen().empty()
                                  ? MenuAutoplay::shownButton(e, AdScreen::kCloseName) : nullptr;
            if (close) {
                const bool watched = ads.secondsLeft() <= 0 && videos.secondsLeft() <= 0;
                if (watched) tap->press(e, *close);
                return;
            }
            if (shownIn(e, "VideoOffer", "WatchVideoButton", b)) {
                if (b) tap->press(e, *b);
                return;
            }
            if (shownIn(e, "LikeGame", "NoButton", b)) {
                if (b) tap->press(e, *b);
                return;
            }
            for (const char* buttons : {"WinButtons", "GameOverButtons"}) {
                if (!shownIn(e, buttons, "MenuButton", b)) continue;
                if (endAtResult) a.finished = true;
                else if (b) tap->press(e, *b);
                return;
            }
            // Panels without their buttons yet: nothing to press, and the board is closed.
            if (shownIn(e, "WinUI", "MenuButton", b) || shownIn(e, "GameOverUI", "MenuButton", b)) return;
            if (inner) inner(a);
        });
    }
}
