#include "scenes/PlayScene.h"

#include <string>

#include "board/ChipAnimationEvent.h"
#include "board/StillWhilePaused.h"
#include "board/Fruit.h"
#include "board/TilePower.h"
#include "board/fruitSpawn.h"
#include "board/GlobalValues.h"
#include "flow/IdleHint.h"
#include "flow/TileHover.h"
#include "play/NumberShow.h"
#include "flow/touchSceen.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/render/MainCamera.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteCut.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/TextOutline.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "scenes/PlayFlowUi.h"
#include "scenes/SceneBasics.h"
#include "scenes/UiBuilder.h"
#include "session/ReducedMotion.h"
#include "ui/UiTextStyle.h"

using namespace engine;

namespace {

// Drawing layers, back to front.
enum Layer : int {
    kBackground = -20,
    kPanel = -10,
    kTile = 0,
    kTileLook = 1,
    kIce = 2,
    kPowerMark = 3,
    kLine = 5,
    kPopup = 8,
    kBonus = 10,
    kForeground = 12,
    kPause = 14,
};

// Effects play their one clip each time a copy is shown.
ClipPlayer& playsWhenShown(SceneObject& o, AnimationClip clip) {
    auto& player = o.add<ClipPlayer>();
    player.playOnStart = clip.name;
    player.addClip(std::move(clip));
    return player;
}

SceneObject& soundTemplate(Engine& e, const std::string& clip) {
    SceneObject& t = e.createTemplate("sound_" + clip);
    auto& src = t.add<AudioSource>(clip);
    src.playOnEnable = true;
    return t;
}

// A popup that rises out of its tile and fades. Invisible at its first pose: the copy is placed at the
// template's spot and only the next sample (after it hangs under its tile) puts it at the tile.
SceneObject& popupTemplate(Engine& e, const std::string& name, const std::string& image) {
    SceneObject& t = e.createTemplate(name);
    addSprite(t, image, {0.9f, 0.45f}, kPopup, 0);
    AnimationClip clip("rise", 0.5f);
    clip.track(AnimProperty::PositionX).key(0, 0);
    clip.track(AnimProperty::PositionY).key(0, 0.1f).key(0.5f, 0.75f);
    clip.track(AnimProperty::ScaleX).key(0, 0.6f).key(0.12f, 1.15f).key(0.25f, 1);
    clip.track(AnimProperty::ScaleY).key(0, 0.6f).key(0.12f, 1.15f).key(0.25f, 1);
    clip.track(AnimProperty::SpriteAlpha).key(0, 0).key(0.01f, 1).key(0.3f, 1).key(0.5f, 0);
    playsWhenShown(t, ReducedMotion::pick(e, std::move(clip), 0.25f));
    return t;
}

SceneObject& starTemplate(Engine& e) {
    SceneObject& t = e.createTemplate("stareffect");
    addSprite(t, "star_effect", {0.9f, 0.9f}, kPopup - 1);
    AnimationClip clip("burst", 0.45f);
    clip.track(AnimProperty::ScaleX).key(0, 0.4f).key(0.45f, 1.5f);
    clip.track(AnimProperty::ScaleY).key(0, 0.4f).key(0.45f, 1.5f);
    clip.track(AnimProperty::Rotation).key(0, 0).key(0.45f, 90);
    clip.track(AnimProperty::SpriteAlpha).key(0, 1).key(0.2f, 1).key(0.45f, 0);
    playsWhenShown(t, ReducedMotion::pick(e, std::move(clip), 0.2f));
    return t;
}

// Power marks sit in the tile's lower right corner, so the kind stays readable, and pulse gently for as long
// as the tile lives (held still while the level is paused); their player is switched on by the tile.
SceneObject& powerTemplate(Engine& e, int power) {
    SceneObject& t = e.createTemplate("power" + std::to_string(power) + "effect");
    SceneObject& mark = e.create("mark", &t);
    mark.localPosition = {0.17f, -0.17f, 0};
    addSprite(mark, "power_" + std::to_string(power), {0.34f, 0.34f}, kPowerMark);
    AnimationClip pulse("pulse", 1.0f, true);
    pulse.track(AnimProperty::ScaleX, "mark").key(0, 1.0f).key(0.5f, 1.18f).key(1.0f, 1.0f);
    pulse.track(AnimProperty::ScaleY, "mark").key(0, 1.0f).key(0.5f, 1.18f).key(1.0f, 1.0f);
    playsWhenShown(t, ReducedMotion::pick(e, std::move(pulse), 0)).setEnabled(false);
    t.add<StillWhilePaused>();
    return t;
}

SceneObject& thawTemplate(Engine& e) {
    SceneObject& t = e.createTemplate("thaweffect");
    addSprite(t, "thaw", {0.75f, 0.75f}, kPopup - 1);
    AnimationClip clip("shatter", 0.5f);
    clip.track(AnimProperty::ScaleX).key(0, 1.0f).key(0.5f, 1.9f);
    clip.track(AnimProperty::ScaleY).key(0, 1.0f).key(0.5f, 1.9f);
    clip.track(AnimProperty::SpriteAlpha).key(0, 1).key(0.5f, 0);
    playsWhenShown(t, ReducedMotion::pick(e, std::move(clip), 0)).setEnabled(false);
    return t;
}

// A banner over the middle of the board that pops in, holds and fades; its last event removes it.
SceneObject& bonusTemplate(Engine& e, int which) {
    SceneObject& t = e.createTemplate("bonus" + std::to_string(which));
    t.localPosition = {0, PlayLayout::boardY + 2.3f, -2};
    addSprite(t, "bonus_" + std::to_string(which), {which == 1 ? 3.4f : 4.0f, which == 1 ? 1.7f : 2.0f}, kBonus);
    t.add<ChipAnimationEvent>();
    AnimationClip pop("pop", 0.7f);
    pop.track(AnimProperty::ScaleX).key(0, 0.2f).key(0.15f, 1.15f).key(0.25f, 1);
    pop.track(AnimProperty::ScaleY).key(0, 0.2f).key(0.15f, 1.15f).key(0.25f, 1);
    pop.track(AnimProperty::SpriteAlpha).key(0, 0.4f).key(0.1f, 1).key(0.5f, 1).key(0.7f, 0);
    pop.event(0.7f, "DestroySelf");
    playsWhenShown(t, ReducedMotion::pick(e, std::move(pop), 0.25f));
    return t;
}

SceneObject& tileTemplate(Engine& e) {
    SceneObject& t = e.createTemplate("fruit");
    t.localPosition = {0, 0, -1};
    addSprite(t, "tile_1", {0.7f, 0.7f}, kTile);
    auto& body = t.add<RigidBody>();
    body.setMass(PlayLayout::tileMass);
    body.setFixedRotation(true);
    body.setKeepInColumn(true);
    // Narrower than tall: the columns stand as little as 0.65 apart, and boxes closer than the physics'
    // contact skin catch each other's corners and hang in mid-air.
    auto& box = t.add<BoxCollider>(Vec2{PlayLayout::tileWidth, PlayLayout::tileSize});
    box.setFriction(0);

    SceneObject& select = e.create("select", &t);
    addSprite(select, "tile_1_outline", {0.8f, 0.8f}, kTileLook);
    select.setActive(false);

    SceneObject& frozenSelect = e.create("bingdongselected", &t);
    SceneObject& pic = e.create("picture", &frozenSelect);
    addSprite(pic, "tile_1_outline", {0.8f, 0.8f}, kTileLook);
    SceneObject& ice = e.create("ice", &frozenSelect);
    addSprite(ice, "frozen", {0.8f, 0.8f}, kIce, 0.55f);
    frozenSelect.setActive(false);

    SceneObject& frozen = e.create("frozen", &t);
    addSprite(frozen, "frozen", {0.74f, 0.74f}, kIce, 0.85f);
    frozen.setActive(false);

    auto& f = t.add<Fruit>();
    // Each power's effect art is "power_N" and its clearing sound "powerN".
    auto& effects = f.FruitPowerEffect;
    auto put = [](std::vector<ObjectRef>& v, size_t slot, ObjectRef r) {
        if (v.size() <= slot) v.resize(slot + 1);
        v[slot] = r;
    };
    put(effects, TilePower::FrozenLookSlot, frozen.ref());
    put(effects, TilePower::SelectedLookSlot, select.ref());
    put(effects, TilePower::FrozenSelectedLookSlot, frozenSelect.ref());
    for (const TilePower& p : TilePower::all()) put(effects, p.effectSlot, powerTemplate(e, p.power).ref());
    put(effects, TilePower::ThawEffectSlot, thawTemplate(e).ref());
    f.ScoreEffects = {popupTemplate(e, "popup-5", "popup_minus5").ref(), popupTemplate(e, "popup+10", "popup_plus10").ref(),
                      popupTemplate(e, "popup+20", "popup_plus20").ref(), starTemplate(e).ref()};
    for (const TilePower& p : TilePower::all())
        put(f.soundeff, p.soundSlot, soundTemplate(e, "power" + std::to_string(p.power)).ref());
    return t;
}

std::vector<fruitSpawn::themes> boardThemes() {
    std::vector<fruitSpawn::themes> out;
    for (int n = 1; n <= 3; ++n) {
        fruitSpawn::themes t;
        for (int k = 1; k <= 7; ++k) {
            t.themeSpriteShadow[size_t(k - 1)] = "tile_" + std::to_string(k);
            t.themeSpriteStroke[size_t(k - 1)] = "tile_" + std::to_string(k) + "_outline";
        }
        t.themeBackground = "bg_" + std::to_string(n);
        t.themeForeground = "fg_" + std::to_string(n);
        out.push_back(std::move(t));
    }
    return out;
}

// A HUD figure on its plate.
UiText& hudLabel(UiBuilder& ui, SceneObject& hud, const std::string& name, float x) {
    SceneObject& o = ui.area(&hud, name, {0, 0}, {x, 84}, {128, 92});
    ui.fill(&o, name + "_back", "notice_box", palette::kHudPlate, false);
    return textstyle::kHud.addTo(ui.cover(&o, name + "_text"), "");
}

}  // namespace

void buildPlayScene(Engine& e) {
    PhysicsWorld::ensure(e).setGravity({0, -PlayLayout::gravity});

    SceneObject& cam = e.create("Main Camera");
    cam.add<MainCamera>().halfHeight = PlayLayout::cameraHalfHeight;
    const float halfW = PlayLayout::cameraHalfHeight * 540.0f / 960.0f;

    SceneObject& bg = e.create("background");
    bg.localPosition = {0, 0, 10};
    auto& bgSprite = addSprite(bg, "bg_1", {2 * halfW, 2 * PlayLayout::cameraHalfHeight}, kBackground);
    SceneObject& fg = e.create("foreground");
    auto& fgSprite = addSprite(fg, "fg_1", {2 * halfW, 2 * PlayLayout::cameraHalfHeight}, kForeground);

    // The board parent carries the floor: tiles land on "root".
    SceneObject& root = e.create("root");
    root.localPosition = {0, PlayLayout::boardY, 0};
    // Tiles show only inside the board's frame: refills appear at its top edge instead of falling
    // over the HUD, and the enlarged look of a selected edge tile stays within the frame.
    root.add<SpriteCut>(Vec2{0.01f, 3.5f * PlayLayout::tileSize}, Vec2{5.0f, 7 * PlayLayout::tileSize + 0.42f});
    auto& floor = root.add<BoxCollider>(Vec2{6.0f, 1.0f});
    floor.setOffset({0, -0.5f});
    floor.setFriction(0);

    SceneObject& panel = e.create("boardpanel");
    panel.localPosition = {0.01f, PlayLayout::boardY + 3.5f * PlayLayout::tileSize, 5};
    addSprite(panel, "board_panel", {5.0f, 7 * PlayLayout::tileSize + 0.42f}, kPanel);

    SceneObject& pause = e.create("pause");
    pause.localPosition = {2.25f, 4.02f, 0};
    addSprite(pause, "button_round", {0.82f, 0.82f}, kPause);
    SceneObject& pauseIcon = e.create("pause_icon", &pause);
    addSprite(pauseIcon, "icon_pause", {0.5f, 0.5f}, kPause + 1);
    // Found by presses, but tiles falling into the last column pass through it.
    pause.add<BoxCollider>(Vec2{0.82f, 0.82f}).setSensor(true);

    SceneObject& lineTmpl = e.createTemplate("line");
    addSprite(lineTmpl, "line", {0.24f, 0.96f}, kLine);

    SceneObject& tile = tileTemplate(e);
    SceneObject& bonus1 = bonusTemplate(e, 1);
    SceneObject& bonus2 = bonusTemplate(e, 2);
    SceneObject& chainSound = soundTemplate(e, "chain");
    SceneObject& thawSound = soundTemplate(e, "thaw");

    // Start order matters: the play state closes the board before the countdown opens it.
    e.create("GlobalValues").add<GlobalValues>();

    SceneObject& board = e.create("board");
    auto& builder = board.add<fruitSpawn>();
    builder.fruits = tile.ref();
    builder.screenscale = root.ref();
    builder.setThemes(boardThemes(), &bgSprite, &fgSprite);

    UiBuilder ui{e, uilook::kPlay};
    SceneObject& hud = ui.cover(nullptr, "HUD");
    auto& show = hud.add<NumberShow>();
    show.levelText = &hudLabel(ui, hud, "level", 78);
    show.targetText = &hudLabel(ui, hud, "target", 212);
    show.scoreText = &hudLabel(ui, hud, "score", 346);

    SceneObject& touch = e.create("touch");
    touch.add<AudioSource>("select");
    auto& controller = touch.add<touchSceen>();
    controller.lines = lineTmpl.ref();
    controller.bonusScoreEffect = {bonus1.ref(), bonus2.ref()};
    controller.soundeff = {ObjectRef(), chainSound.ref(), thawSound.ref()};
    e.create("hint").add<IdleHint>();
    e.create("hover").add<TileHover>();

    buildPlayFlowUi(e);
}
