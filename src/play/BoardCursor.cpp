#include "play/BoardCursor.h"

#include <algorithm>

#include "board/BoardCheck.h"
#include "board/PlayLayout.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Input.h"
#include "platform/render/Gui.h"
#include "platform/render/MainCamera.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/UiSystem.h"
#include "board/GlobalValues.h"

BoardCursor& BoardCursor::install(engine::Engine& e) {
    if (BoardCursor* c = e.system<BoardCursor>()) return *c;
    BoardCursor& c = e.addSystem<BoardCursor>(e);
    engine::UiFocus::of(e).setOtherCursor([&c] { return c.leads(); });
    return c;
}

bool BoardCursor::leads() const { return engine_->input().navActive() && boardTakesKeys(); }

namespace {

bool isPlay(const std::string& scene) { return scene == "Play" || scene == "play"; }

}  // namespace

engine::RectF BoardCursor::ring() const {
    if (!leading_) return {};
    engine::MainCamera* cam = engine::MainCamera::current(*engine_);
    engine::SceneObject* tile = BoardCheck::tileAt(column_, row_).get();
    if (!cam || !tile) return {};
    const engine::Vec3 p = tile->position();
    const float h = PlayLayout::tileSize / 2;
    const engine::Vec2 a = cam->worldToScreen({p.x - h, p.y + h}), b = cam->worldToScreen({p.x + h, p.y - h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool BoardCursor::boardTakesKeys() const {
    if (!isPlay(engine_->activeSceneName())) return false;
    if (GlobalValues::isPause || GlobalValues::isWinUI || GlobalValues::isGameoverUI) return false;
    // Whatever covers the middle of the board (a panel, the tutorial, an advert) has the keys.
    engine::MainCamera* cam = engine::MainCamera::current(*engine_);
    engine::UiSystem* ui = engine_->system<engine::UiSystem>();
    if (!cam) return false;
    const engine::Vec2 mid = cam->worldToScreen({0, PlayLayout::boardY + 3.5f * PlayLayout::tileSize});
    return !ui || ui->hit(mid) == nullptr;
}

void BoardCursor::moveChainTo() {
    engine::SceneObject* tile = BoardCheck::tileAt(column_, row_).get();
    engine::MainCamera* cam = engine::MainCamera::current(*engine_);
    if (!tile || !cam) return;
    const engine::Vec3 p = tile->position();
    engine_->input().scriptMove(cam->worldToScreen({p.x, p.y}));
}

void BoardCursor::poll() {
    engine::Input& in = engine_->input();
    const std::string scene = engine_->activeSceneName();
    // A pad's Start pauses a level (and resumes it) as the back key does; elsewhere it does nothing.
    if (in.pausePressed() && isPlay(scene) && !GlobalValues::isWinUI && !GlobalValues::isGameoverUI) in.scriptBack();
    if (scene != scene_) {
        scene_ = scene;
        column_ = 3, row_ = 3;
        chain_ = false;
        stepper_.reset();
    }
    const bool wasLeading = leading_;
    leading_ = leads();
    if (leading_ && !wasLeading && !chain_) {
        // The first key only shows the cursor, where the player can see it before aiming the next.
        stepper_.reset();
        return;
    }
    if (!leading_) {
        if (chain_) in.scriptUp(), chain_ = false;
        stepper_.reset();
        return;
    }
    const double now = engine_->clock().unscaledTime;
    if (const engine::NavStepper::Step s = stepper_.update(in, now)) {
        // Screen up is a row up the board.
        column_ = std::clamp(column_ + s.dx, 0, PlayLayout::columns - 1);
        row_ = std::clamp(row_ - s.dy, 0, 6);
    }
    if ((in.navPressed() & engine::Input::NavAction) && !in.pointerHeld()) {
        engine::SceneObject* tile = BoardCheck::tileAt(column_, row_).get();
        engine::MainCamera* cam = engine::MainCamera::current(*engine_);
        if (tile && cam) {
            const engine::Vec3 p = tile->position();
            in.navPress(cam->worldToScreen({p.x, p.y}));
            chain_ = true;
        }
    } else if (chain_ && !(in.navHeld() & engine::Input::NavAction)) {
        in.scriptUp();
        chain_ = false;
    } else if (chain_) {
        // The tiles may still be settling: the pointer follows the cursor's tile where it is now.
        moveChainTo();
    }
    if (chain_) wakeNextFrame();  // the tile under the pointer may be moving
    else if (const double next = stepper_.nextStepIn(now); next >= 0) wakeAfterUnscaled(next);  // a held key repeats
}

void BoardCursor::onGui() {
    const engine::RectF r = ring();
    if (r.w <= 0) return;
    const float k = engine::UiSystem::of(*engine_).unitsToPixels();
    const float inner = std::max(2.f, 3 * k), outer = std::max(1.f, 2 * k);
    const engine::Color gold{1.0f, 0.83f, 0.28f, 1}, white{1, 1, 1, 1};
    engine::Gui::drawFrame(r, inner, chain_ ? white : gold, 900);
    engine::Gui::drawFrame({r.x - inner, r.y - inner, r.w + 2 * inner, r.h + 2 * inner}, outer, {0.17f, 0.07f, 0.22f, 1},
                           900);
}

