#include "shell/MenuAutoplay.h"

#include <memory>
#include <string>

#include "levels/PlayReport.h"
#include "shell/MapInf.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "platform/device/Input.h"
#include "play/Autoplayer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

using engine::Engine;
using engine::SceneObject;
using engine::UiButton;

namespace {

// The placement the UI would give its elements now, made once a frame before the first look. A window
// lays the UI out when it draws, after the frame's steps, and a headless run only when the UI next
// polls, after the autoplayer: read as it stands, a button shown by the last frame would count as on
// screen a frame later without a window, and the two would play differently from the same input.
void layOut(Engine& e) {
    static uint32_t engineSerial = 0;
    static uint64_t frame = ~uint64_t{0};
    if (engineSerial == e.serial() && frame == e.frameCount()) return;
    engineSerial = e.serial();
    frame = e.frameCount();
    engine::UiSystem::of(e).layout(e);
}

bool onScreen(const UiButton& b) {
    const SceneObject& o = b.object();
    const auto* r = o.get<engine::UiRect>();
    if (!b.enabled() || !b.interactable || !o.activeInHierarchy() || !r) return false;
    const engine::RectF s = r->screenRect();
    // Tests the same centre point that Finger::tap presses.
    return s.w > 0 && s.h > 0 && r->containsScreenPoint({s.x + s.w / 2, s.y + s.h / 2});
}

// Presses like a finger: down on the button's centre, held a few frames, up, then a pause so the
// screen can answer before the next press.
struct Finger {
    int phase = 0;  // 0 free, >0 frames left holding, <0 frames left resting
    // The button must have a UiRect, as it is used here unchecked; onScreen has already made sure
    // of that for the buttons passed in.
    void tap(Engine& e, UiButton& b) {
        const engine::RectF s = b.object().get<engine::UiRect>()->screenRect();
        e.input().scriptDown({s.x + s.w / 2, s.y + s.h / 2});
        phase = 4;
    }
    // True while busy with an earlier press.
    bool step(Engine& e) {
        // After a tap, the fourth step lifts the finger and starts the rest of 30. The thirtieth
        // step after that reaches 0 and returns false, so the strategy can act in that same frame.
        if (phase > 0 && --phase == 0) {
            e.input().scriptUp();
            phase = -30;
        } else if (phase < 0) {
            ++phase;
        }
        return phase != 0;
    }
};

}  // namespace

UiButton* MenuAutoplay::shownButton(Engine& e, std::string_view name) {
    layOut(e);
    UiButton* found = nullptr;
    e.forEachLive([&](SceneObject& o) {
        if (o.name() != name || o.isTemplate()) return false;
        auto* b = o.get<UiButton>();
        return b && onScreen(*b) && (found = b) != nullptr;
    });
    return found;
}

UiButton* MenuAutoplay::shownButtonIn(SceneObject& root, std::string_view name) {
    if (!root.activeInHierarchy()) return nullptr;
    layOut(root.engine());
    SceneObject* o = root.findChild(name);
    auto* b = o ? o->get<UiButton>() : nullptr;
    return b && onScreen(*b) ? b : nullptr;
}

UiButton* MenuAutoplay::highestOpenLevel(Engine& e) {
    layOut(e);
    UiButton* best = nullptr;
    int bestLevel = 0;
    for (SceneObject* o : e.liveObjects()) {
        if (o->isTemplate() || !o->name().starts_with("LevelButton")) continue;
        auto* b = o->get<UiButton>();
        SceneObject* number = o->findChild("Number");
        auto* label = number ? number->get<engine::UiText>() : nullptr;
        // Locked levels show their number too (and shake when pressed): only an open one will do.
        const auto* info = o->get<MapInf>();
        if (!b || !label || label->text.empty() || (info && info->Locked) || !onScreen(*b)) continue;
        const int level = std::atoi(label->text.c_str());
        if (level > bestLevel) bestLevel = level, best = b;
    }
    return best;
}

void MenuAutoplay::install(Autoplayer& player) {
    // The strategies outlive this function, so they own the finger jointly.
    auto finger = std::make_shared<Finger>();

    player.setStrategy("consent", [finger](Autoplayer& a) {
        Engine& e = a.engine();
        if (finger->step(e)) return;
        if (UiButton* no = shownButton(e, "NoButton")) finger->tap(e, *no);
    });

    // The first level ever played opens the tutorial: page through it, then play.
    for (const char* scene : {"Play", "play"}) {
        // The existing strategy is fetched before it is replaced and kept in the closure. Install
        // must therefore run after the board strategies are registered, or the levels would not be
        // played.
        Autoplayer::Strategy board = player.strategy(scene);
        player.setStrategy(scene, [finger, board](Autoplayer& a) {
            Engine& e = a.engine();
            if (finger->step(e)) return;
            if (SceneObject* tut = e.find("TutorialPanel")) {
                // Play is tried first but has to be interactable; until then Next is pressed to
                // turn the page.
                if (UiButton* play = shownButtonIn(*tut, "PlayButton")) finger->tap(e, *play);
                else if (UiButton* next = shownButtonIn(*tut, "NextButton")) finger->tap(e, *next);
                // The board strategy stays idle for as long as the panel is found.
                return;
            }
            if (board) board(a);
        });
    }

    player.setStrategy("welcome", [finger](Autoplayer& a) {
        Engine& e = a.engine();
        if (finger->step(e)) return;
        if (UiButton* level = highestOpenLevel(e)) {
            // An open level on screen means the level list is showing. Once enough plays are
            // reported, the way out is BackButton, and the run is marked finished only where
            // PlayButton is shown without such a level.
            if (static_cast<int>(PlayReport::plays().size()) < levelsToPlay) finger->tap(e, *level);
            else if (UiButton* back = shownButton(e, "BackButton")) finger->tap(e, *back);
            return;
        }
        if (UiButton* play = shownButton(e, "PlayButton")) {
            if (static_cast<int>(PlayReport::plays().size()) >= levelsToPlay) a.finished = true;
            else finger->tap(e, *play);
        }
    });
}
