/*
 * Turns a held pointer into a chain of like, neighbouring tiles, and also handles pausing, the
 * back key and the sound switch. The frame step opens a drag on a press outside the UI, feeds
 * checkTouch while it is held and calls releaseSteps once it is not. The chain and its lines are
 * shared through GlobalValues::FruitSelect and GlobalValues::Lines, which have to grow and shrink
 * together. Pausing by button or key runs as a routine, with pauseInFlight_ set from its start
 * until the panel has had its time to open.
 */
#include "flow/touchSceen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/Fruit.h"
#include "board/PlayLayout.h"
#include "flow/GameOver.h"
#include "board/GlobalValues.h"
#include "board/Scores.h"
#include "platform/physics/Collider.h"
#include "platform/core/Engine.h"
#include "platform/render/MainCamera.h"
#include "platform/render/SpriteCut.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/device/Input.h"
#include "levels/PlayerInfo.h"
#include "platform/storage/Prefs.h"
#include "services/GameManager.h"
#include "session/ClickThenLoad.h"
#include "flow/IngameTutorial.h"
#include "session/TraverseScreenScript.h"
#include "flow/TutorialText.h"

// Moves on one clip every kLevelsPerTheme levels and never picks index 0. With four clips there
// are three themes, so the index runs 1, 2, 3 and then 1 again. Without a player, or with two
// clips or fewer, it is 1 at any level.
size_t touchSceen::playTheme(int32_t level) {
    const TraverseScreenScript* player = TraverseScreenScript::traverScreen.get();
    const size_t themes = player && player->musicClips.size() > 2 ? player->musicClips.size() - 1 : 1;
    return 1 + size_t(std::max(level - 1, 0) / kLevelsPerTheme) % themes;
}

// Climbs a major scale by one step per tile up to kTopStep. The table holds semitones, and every
// seven steps add an octave of 12. One tile gives 2^0 = 1, three tiles give 4 semitones or about
// 1.26, and eight tiles give 2 if kTopStep allows step 7.
float touchSceen::chainPitch(size_t tiles) {
    static constexpr int major[] = {0, 2, 4, 5, 7, 9, 11};
    const size_t step = std::min<size_t>(tiles > 0 ? tiles - 1 : 0, kTopStep);
    return std::exp2(float(12 * int(step / 7) + major[step % 7]) / 12.f);
}

void touchSceen::references(engine::RefVisitor& v) {
    v(lines, PauseUI, pauseButtonUi, bonusScoreEffect, soundeff, soundButton, buttonClickAudio, gm);
}

void touchSceen::onStart() {
    disableUIButtons();
    const bool on = TraverseScreenScript::isMusic;
    // Slot 0 is the image shown while the sound is on, slot 1 the one shown while it is off.
    if (soundButton.size() >= 2) {
        if (engine::SceneObject* o = soundButton[0].get()) o->setActive(on);
        if (engine::SceneObject* o = soundButton[1].get()) o->setActive(!on);
    }
    TraverseScreenScript::playMusic(playTheme(GlobalValues::level));
    gm = GameManager::of(object().engine());
}

void touchSceen::onFrame() {
    engine::Engine& eng = object().engine();
    engine::Input& in = eng.input();
    // The finger came up while the controller was switched off (under the first pause, say): that
    // drag is over, and nothing it touched may carry into the next one.
    if (isHold && !in.pointerHeld() && !in.pointerUp()) cancelDrag();
    // Buttons and panels lie over the board: a press there is theirs, from its start to its release.
    const bool overUi = engine::UiSystem::of(eng).hit(in.pointerPosition()) != nullptr;
    if (in.pointerDown() && GlobalValues::cdstart) {
        // Remembered until the release, so a press begun on a button cannot turn into a drag when
        // the pointer slides onto the board.
        pressOnUi_ = overUi;
        if (!pressOnUi_) {
            isHold = true;
            ms = false;
            ObjStart = {};
            start = false;
            typeF = -1;
            GlobalValues::isBonus = false;
            checkPause(in.pointerPosition());
        }
    }
    // Comes after the press, so a press and release within one frame leave no drag open.
    if (in.pointerUp() && GlobalValues::cdstart) {
        if (!pressOnUi_) isHold = false;
        pressOnUi_ = false;
    }

    if (isHold) {
        // A drag that passes over a panel stays alive; it just picks no tiles there.
        if (!overUi) checkTouch(in.pointerPosition());
    } else {
        // Runs in every frame step without a drag, not just at the release, so the steps inside
        // also meet an empty chain.
        releaseSteps();
    }

    // The player left the window (another window took the focus, or it went to the task bar): pause,
    // unless a result panel or the tutorial is up anyway.
    if (in.focusLost() && GlobalValues::cdstart && !GlobalValues::isPause && !GlobalValues::isGameoverUI &&
        !GlobalValues::isWinUI && !tutorialShown()) {
        pauseUnasked();
        return;
    }
    if (in.backPressed()) backKey();
}

void touchSceen::backKey() {
    if (GlobalValues::isGameoverUI || GlobalValues::isWinUI) return;
    GameOver* flow = GameOver::instane;
    if (flow && flow->gameover) return;  // the level is over: its panel is on its way
    // The layer on top takes the key, as its own way out would, and nothing beneath it hears it.
    engine::Engine& eng = object().engine();
    if (const auto rules = eng.findAll<TutorialText>(); !rules.empty()) {  // the rules page lies over the pages
        // Hiding it runs its onDisable, which keeps play paused while the paged tutorial is still
        // enabled.
        rules.back()->object().setActive(false);
        return;
    }
    if (const auto tutorial = eng.findAll<IngameTutorial>(); !tutorial.empty()) {
        tutorial.back()->playButtonFun();
        return;
    }
    if (flow && flow->videoOfferOpen()) {
        flow->noThanksButton();  // once the video is accepted, the video decides
        return;
    }
    engine::SceneObject* panel = PauseUI.get();
    if (panel && panel->activeSelf()) {
        // A panel that is still opening ignores the key: its routine sets isPause at the end and
        // would undo the resume.
        if (!pauseInFlight_ && GlobalValues::isPause) startRoutine(PlayAudioClipAndResume());
        return;
    }
    startPause();
}

bool touchSceen::tutorialShown() const {
    GameOver* go = GameOver::instane;
    engine::SceneObject* t = go ? go->tutorialScreen.get() : nullptr;
    return t && t->activeInHierarchy();
}

void touchSceen::onEnable() {
    // The finger may have come up while the controller was off: the next frame step lets that drag go.
    if (isHold) wakeNextFrame();
}

// Unlike releaseSteps, this scores nothing and leaves the tiles on the board. They are unmarked
// before the list is cleared, because the list is what leads to them.
void touchSceen::cancelDrag() {
    isHold = false;
    GlobalValues::DestroyLines();
    for (const auto& e : GlobalValues::FruitSelect)
        if (Fruit* f = Fruit::of(e)) f->isSelected = false;
    GlobalValues::FruitSelect.clear();
}

// Ends a drag for good. The bonus step needs the chain's size, so the list is cleared last.
void touchSceen::releaseSteps() {
    GlobalValues::DestroyLines();
    Scores::ScoreBonusSpawn(bonusScoreEffect, int32_t(GlobalValues::FruitSelect.size()), soundeff);
    GlobalValues::DestroyFruit(soundeff.size() > 2 ? soundeff[2] : engine::ObjectRef());
    GlobalValues::FruitSelect.clear();
}

// Ends a held drag at once instead of at the next frame step, and tells whether any tile was in
// it. That is read first, since releaseSteps empties the chain.
bool touchSceen::releaseHeldChain() {
    if (!isHold) return false;
    isHold = false;
    const bool chain = !GlobalValues::FruitSelect.empty();
    releaseSteps();
    return chain;
}

void touchSceen::pauseButton() { startPause(); }

// Shows the panel and sets the flag in one call, with no click, wait or advert check, unlike the
// routine behind startPause.
void touchSceen::pauseUnasked() {
    engine::SceneObject* panel = PauseUI.get();
    if (pauseInFlight_ || (panel && panel->activeSelf())) return;
    if (panel) panel->setActive(true);
    GlobalValues::isPause = true;
    if (engine::SceneObject* b = pauseButtonUi.get()) b->setActive(true);
}

void touchSceen::startPause() {
    engine::SceneObject* panel = PauseUI.get();
    if (pauseInFlight_ || (panel && panel->activeSelf())) return;
    startRoutine(PlayAudioClipAndPause());
}

float touchSceen::click() { return playClick(buttonClickAudio.get()); }

engine::Routine touchSceen::PlayAudioClipAndPause() {
    pauseInFlight_ = true;
    disableUIButtons();
    // A click of 0.3 seconds gives a wait of 0.8. The panel shows at once, but isPause is set only
    // after the wait.
    const float wait = click() + 0.5f;
    if (engine::SceneObject* p = PauseUI.get()) p->setActive(true);
    co_await engine::wait_seconds(wait);
    pauseInFlight_ = false;
    // The clock ran out while the panel opened: the video offer or the result holds the game now, with
    // its own pause and advert, and the pause panel goes.
    if (GameOver* flow = GameOver::instane; flow && (flow->gameover || flow->videoOfferOpen())) {
        if (engine::SceneObject* p = PauseUI.get()) p->setActive(false);
        co_return;
    }
    enableUIButtons();
    GlobalValues::isPause = true;
}

engine::Routine touchSceen::PlayAudioClipAndResume() {
    disableUIButtons();
    co_await engine::wait_seconds(click());
    if (engine::SceneObject* p = PauseUI.get()) p->setActive(false);
    GlobalValues::isPause = false;
}

void touchSceen::enableUIButtons() {
    GameManager* m = gm.get();
    if (m) m->watchSkipableVideoAd();
    // The button comes back after one second if an advert is ready, and without a delay if none is
    // or there is no manager.
    const float wait = m && (m->isInterstitialAdvertReady() || m->isVideoAdvertReady()) ? 1.0f : 0.0f;
    startRoutine(revealUIButtons(wait));
}

engine::Routine touchSceen::revealUIButtons(float waitTime) {
    co_await engine::wait_seconds(waitTime);
    if (engine::SceneObject* b = pauseButtonUi.get()) b->setActive(true);
}

// Called at the start, when the pause panel begins to open and on resume.
void touchSceen::disableUIButtons() {
    if (engine::SceneObject* b = pauseButtonUi.get()) b->setActive(false);
}

// Switches the sound off, despite its name: it answers the image shown while sound is on. The
// image, the mute, isMusic and the stored setting must change together, because onStart picks the
// image from isMusic.
void touchSceen::SoundOnButton() {
    if (soundButton.size() >= 2) {
        if (engine::SceneObject* o = soundButton[1].get()) o->setActive(true);
        if (engine::SceneObject* o = soundButton[0].get()) o->setActive(false);
    }
    if (engine::SceneObject* music = object().engine().find("SoundEff"))
        if (auto* src = music->get<engine::AudioSource>()) src->setMute(true);
    TraverseScreenScript::isMusic = false;
    engine::Prefs::current().setInt(PlayerInfo::SOUND_KEY, 0);
}

// The mirror of SoundOnButton: sound comes on again, and 1 is stored.
void touchSceen::SoundOffButton() {
    if (soundButton.size() >= 2) {
        if (engine::SceneObject* o = soundButton[0].get()) o->setActive(true);
        if (engine::SceneObject* o = soundButton[1].get()) o->setActive(false);
    }
    if (engine::SceneObject* music = object().engine().find("SoundEff"))
        if (auto* src = music->get<engine::AudioSource>()) src->setMute(false);
    TraverseScreenScript::isMusic = true;
    engine::Prefs::current().setInt(PlayerInfo::SOUND_KEY, 1);
}

void touchSceen::playButtonAudio() { click(); }

// Asks the physics world, so it finds only objects with a collider; tileAt goes by where the tiles
// are drawn instead.
engine::SceneObject* touchSceen::objectAt(engine::Vec2 pos) const {
    engine::Engine& eng = object().engine();
    engine::MainCamera* cam = engine::MainCamera::current(eng);
    engine::PhysicsWorld* world = engine::PhysicsWorld::of(eng);
    if (!cam || !world) return nullptr;
    engine::Collider* hit = world->pointQuery(cam->screenToWorld(pos));
    return hit ? hit->ownerOrNull() : nullptr;
}

bool touchSceen::checkPause(engine::Vec2 pos) {
    engine::SceneObject* o = objectAt(pos);
    // The object is known by name alone, so renaming it in the scene would cut off this way to
    // pause.
    if (!o || o->name() != "pause") return false;
    startPause();
    return true;
}

// Looks through the whole board for the drawn tile under a screen position. Tiles that are not
// drawn, are being destroyed or lie outside the frame are passed over, and null means no tile was
// hit.
engine::SceneObject* touchSceen::tileAt(engine::Vec2 pos) const {
    engine::MainCamera* cam = engine::MainCamera::current(object().engine());
    if (!cam) return nullptr;
    const engine::Vec2 w = cam->screenToWorld(pos);
    engine::SceneObject* best = nullptr;
    float bestDistance = 0;
    for (const auto& e : GlobalValues::FruitMap) {
        Fruit* f = Fruit::of(e);
        if (!f || !f->drawn() || f->isDestroy) continue;
        engine::SceneObject& tile = f->object();
        // Tiles show only inside the board's frame: one above it, about to fall in, is not seen.
        if (const engine::SpriteCut* clip = engine::SpriteCut::above(tile)) {
            const engine::Vec3 o = clip->object().position();
            const engine::Vec2 c{o.x + clip->offset.x, o.y + clip->offset.y};
            if (std::fabs(w.x - c.x) > clip->size.x * 0.5f || std::fabs(w.y - c.y) > clip->size.y * 0.5f) continue;
        }
        const engine::Vec2 at = f->drawnAt();
        const float dx = std::fabs(w.x - at.x), dy = std::fabs(w.y - at.y);
        if (dx > PlayLayout::tileWidth * 0.5f || dy > PlayLayout::tileSize * 0.5f) continue;
        const float distance = dx * dx + dy * dy;  // tiles pressed together overlap a little
        // The nearest centre wins. Centres 0.3 and 0.2 away compare as 0.09 and 0.04, so the
        // second is taken, and no square root is needed.
        if (!best || distance < bestDistance) {
            best = &tile;
            bestDistance = distance;
        }
    }
    return best;
}

void touchSceen::checkTouch(engine::Vec2 pos) {
    engine::SceneObject* hitObject = tileAt(pos);
    if (!hitObject) return;
    Fruit* tileFruit = hitObject->get<Fruit>();
    if (!tileFruit) return;
    const engine::ObjectRef tile = hitObject->ref();
    auto& chain = GlobalValues::FruitSelect;

    // The first tile sets the type that the rest of the chain must match.
    if (!start) {
        typeF = tileFruit->type;
        chain.push_back(tile);
        if (Fruit* first = Fruit::of(chain[0])) first->isSelected = true;
        ObjStart = tile;
        start = true;
    }
    // ms says that the note for the current chain length has sounded. A second tile clears it
    // further down, so its note, chainPitch(2), plays on the next call that finds a tile.
    if (!ms && TraverseScreenScript::isMusic) {
        if (auto* src = object().get<engine::AudioSource>()) {
            src->pitch = chainPitch(chain.size());
            src->pan = PlayLayout::columnPan(tileFruit->positionMap.x);
            src->play();
        }
        ms = true;
    }
    if (tile == ObjStart) return;

    if (tileFruit->type == typeF && distanceCheck(ObjStart, tile)) {
        ms = false;
        if (GlobalValues::CheckFruitSelect(tile)) {
            // ObjStart follows the pointer and can sit on a tile that was not added. The chain
            // must go on from its own last tile, so the distance is measured again from there.
            if (!chain.empty() && !(ObjStart == chain.back())) ObjStart = chain.back();
            // Reaching the first tile again ends the drag, but the steps below still run and can
            // draw the closing line.
            if (!chain.empty() && tile == chain[0]) letGo();
            if (distanceCheck(ObjStart, tile)) {
                LineSpawn(ObjStart, tile);
                tileFruit->isSelected = true;
                chain.push_back(tile);
            } else {
                letGo();
            }
        } else if (chain.size() >= 2 && tile == chain[chain.size() - 2]) {
            // This is a step back. In a chain A, B, C, a return to B finds it at index 3 - 2 = 1,
            // so C and the line from B to C are dropped.
            auto& lineList = GlobalValues::Lines;
            if (!lineList.empty()) {
                if (engine::SceneObject* l = lineList.back().get()) object().engine().destroy(l);
                lineList.pop_back();
            }
            if (Fruit* last = Fruit::of(chain.back())) last->isSelected = false;
            chain.pop_back();
        }
        ObjStart = tile;
    } else if (!distanceCheck(ObjStart, tile)) {
        // A neighbour of another type is ignored and the drag goes on; a tile more than one step
        // away ends it.
        letGo();
    }
}

// Only marks the drag as over. Releasing here would empty the chain while checkTouch is still
// working on it.
void touchSceen::letGo() {
    isHold = false;
    wakeNextFrame();  // the next frame step releases the chain
}

// True for the eight neighbours and for the tile itself. (2,3) and (3,4) pass, while (2,3) and
// (4,3) fail, being two columns apart. A reference without a tile fails too.
bool touchSceen::distanceCheck(engine::ObjectRef obj, engine::ObjectRef selected) {
    Fruit* a = Fruit::of(obj);
    Fruit* b = Fruit::of(selected);
    if (!a || !b) return false;
    return std::fabs(a->positionMap.x - b->positionMap.x) <= 1 && std::fabs(a->positionMap.y - b->positionMap.y) <= 1;
}

void touchSceen::LineSpawn(engine::ObjectRef obj1, engine::ObjectRef obj2) {
    engine::SceneObject* tmpl = lines.get();
    engine::SceneObject* a = obj1.get();
    engine::SceneObject* b = obj2.get();
    if (!tmpl || !a || !b) return;
    const engine::Vec3 pa = a->position(), pb = b->position();
    const engine::Vec3 mid{(pa.x + pb.x) * 0.5f, (pa.y + pb.y) * 0.5f, 0.005f};
    engine::SceneObject& line = object().engine().spawn(*tmpl, mid, rotationz(obj1, obj2));
    // Added at the back, so a step back in checkTouch removes the newest line.
    GlobalValues::Lines.push_back(line.ref());
}

// The angle is 0 within a column and 90 within a row. On a diagonal the sign of the product tells
// the two slopes apart: (2,3) to (3,4) gives 1 and so -45, (2,4) to (3,3) gives -1 and so 45.
// Swapping the tiles changes nothing.
float touchSceen::rotationz(engine::ObjectRef obj, engine::ObjectRef selected) {
    Fruit* a = Fruit::of(obj);
    Fruit* b = Fruit::of(selected);
    if (!a || !b) return 0;
    const float c1 = a->positionMap.x, r1 = a->positionMap.y, c2 = b->positionMap.x, r2 = b->positionMap.y;
    if (c1 == c2) return 0;
    if (r1 == r2) return 90;
    return (c1 - c2) * (r1 - r2) < 0 ? 45.0f : -45.0f;
}

// True when the position is not in the list yet, so an empty list gives true.
bool touchSceen::checkIDfruit(const std::vector<engine::Vec2>& ObjArray, engine::Vec2 pos) {
    for (const auto& p : ObjArray)
        if (p == pos) return false;
    return true;
}

void touchSceen::desLines() {
    engine::Engine& eng = object().engine();
    // Each call removes at most one object, found by its name.
    if (engine::SceneObject* l = eng.find("line")) eng.destroy(l);
}
