/*
 * Watches for idle play and pulses one long chain as a hint. onFrame counts the time without a
 * press; once idleSeconds have passed and the board is settled, it takes a chain from Autoplayer
 * and start builds the outlines and links. Later frames drive sizes and opacity from one phase. A
 * press, an unplayable board or a changed tile calls stop, which puts everything back.
 */
#include "flow/IdleHint.h"

#include <cmath>
#include <numbers>

#include "board/BoardCheck.h"
#include "board/PlayLayout.h"
#include "board/Fruit.h"
#include "flow/GameOver.h"
#include "play/Autoplayer.h"
#include "board/GlobalValues.h"
#include "flow/touchSceen.h"
#include "platform/render/MainCamera.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/UiSystem.h"
#include "platform/device/Input.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "session/ReducedMotion.h"

bool IdleHint::playable() const {
    if (!GlobalValues::cdstart || GlobalValues::isPause || GlobalValues::isWinUI || GlobalValues::isGameoverUI)
        return false;
    if (GlobalValues::Countdown <= 0 || !GlobalValues::FruitSelect.empty()) return false;
    if (GameOver* go = GameOver::instane; go && go->gameover) return false;
    engine::Engine& eng = object().engine();
    // Looked up once and kept; the search repeats only while nothing has been found.
    if (!touch_) touch_ = eng.findBehaviour<touchSceen>();
    if (!touch_ || !touch_->enabled()) return false;
    // Any panel, notice or blocking layer over the middle of the board hides it from the player.
    engine::MainCamera* cam = engine::MainCamera::current(eng);
    if (!cam) return false;
    const engine::Vec2 middle = cam->worldToScreen({0, PlayLayout::boardY + 3.5f * PlayLayout::tileSize});
    return engine::UiSystem::of(eng).hit(middle) == nullptr;
}

void IdleHint::onFrame() {
    engine::Engine& eng = object().engine();
    const engine::Input& in = eng.input();
    if (in.pointerDown() || in.pointerHeld() || !playable()) {
        // A press or a blocked board starts the wait from zero, so a hint needs five unbroken
        // seconds by default.
        idle_ = 0;
        stop();
        return;
    }
    wakeNextFrame();
    const float dt = eng.clock().deltaTime;
    idle_ += dt;
    if (hinted_.empty()) {
        // idle_ is not reset here, so if no chain is long enough the search is tried again on
        // following frames.
        if (idle_ >= idleSeconds && BoardCheck::settled()) start(Autoplayer::longestChain());
        return;
    }
    for (const engine::ObjectRef& t : hinted_) {
        const Fruit* f = Fruit::of(t);
        if (!f || f->isDestroy || f->isSelected) {  // the board changed under the hint: find another
            // stop leaves idle_ as it is, so a new hint can come as soon as the board settles,
            // without another wait.
            stop();
            return;
        }
    }
    phase_ = std::fmod(phase_ + dt, pulseSeconds);
    // Goes smoothly from 0 to 1 and back: with a 0.9 second pulse, phase 0 gives 0, 0.45 gives 1
    // and 0.9 gives 0 again.
    const float swell = 0.5f * (1 - std::cos(2 * std::numbers::pi_v<float> * phase_ / pulseSeconds));
    // With reduced motion the tiles keep their size: the outlines' and links' breathing alone shows the hint.
    const float growth = ReducedMotion::on(eng) ? 0 : pulseGrowth;
    // The size is worked out from the stored original, so growth doesn't build up over frames: at
    // the peak a tile is 1.12 times its own size.
    for (size_t i = 0; i < hinted_.size(); ++i)
        if (auto* sd = hinted_[i]->get<engine::SpriteDisplay>()) sd->size = sizes_[i] * (1 + growth * swell);
    for (const engine::ObjectRef& g : glows_)
        if (engine::SceneObject* o = g.get())
            if (auto* sd = o->get<engine::SpriteDisplay>()) sd->color.a = glowLow + (glowHigh - glowLow) * swell;
}

void IdleHint::start(std::vector<engine::ObjectRef> chain) {
    if (chain.size() < 3) return;  // a pair costs points: no hint rather than a bad one
    hinted_ = std::move(chain);
    sizes_.clear();
    for (const engine::ObjectRef& t : hinted_) {
        auto* sd = t->get<engine::SpriteDisplay>();
        // A tile without a picture still gets an entry, to keep sizes_ in step with hinted_.
        sizes_.push_back(sd ? sd->size : engine::Vec2{});
    }
    phase_ = 0;

    // The linked look, as a drag would draw it: each tile's outline, then the links between them.
    engine::Engine& eng = object().engine();
    for (const engine::ObjectRef& t : hinted_) {
        const engine::SceneObject* sel = t->findChild("select");
        const auto* look = sel ? sel->get<engine::SpriteDisplay>() : nullptr;
        if (!look) continue;
        engine::SceneObject& g = eng.create("hint_outline", t.get());
        auto& sd = g.add<engine::SpriteDisplay>(look->image, look->size);
        sd.sortingOrder = look->sortingOrder;
        // The low opacity matches phase 0, so the hint starts without a jump.
        sd.color.a = glowLow;
        glows_.push_back(g.ref());
    }
    const engine::SceneObject* link = touch_ ? touch_->lines.get() : nullptr;
    // Starts at 1 to pair each tile with the one before: five tiles get four links, each placed at
    // the midpoint of its pair.
    for (size_t i = 1; link && i < hinted_.size(); ++i) {
        const engine::Vec3 pa = hinted_[i - 1]->position(), pb = hinted_[i]->position();
        engine::SceneObject& l = eng.spawn(*link, {(pa.x + pb.x) * 0.5f, (pa.y + pb.y) * 0.5f, 0.005f},
                                           touchSceen::rotationz(hinted_[i - 1], hinted_[i]));
        l.setName("hint_link");  // not one of the drag's own lines, which are found by name
        if (auto* sd = l.get<engine::SpriteDisplay>()) sd->color.a = glowLow;
        glows_.push_back(l.ref());
    }
}

// Tiles and glows may be gone already, so each is looked up first. With no hint showing the loops
// are empty, which lets onFrame call this freely.
void IdleHint::stop() {
    for (size_t i = 0; i < hinted_.size(); ++i)
        if (engine::SceneObject* o = hinted_[i].get())
            if (auto* sd = o->get<engine::SpriteDisplay>()) sd->size = sizes_[i];
    hinted_.clear();
    sizes_.clear();
    for (const engine::ObjectRef& g : glows_)
        if (engine::SceneObject* o = g.get()) object().engine().destroy(o);
    glows_.clear();
}
