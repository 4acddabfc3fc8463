/*
 * Builds the level map from world sprites with box colliders as press targets; only the level
 * numbers and the title are UI objects. Each button takes its level, lock and stars from the
 * matching record in Data::maps, or from a made-up one if there is none, and carries level and
 * lock on in its MapInf. The pages all use the same coordinates, and selectMapMove on the root
 * receives them together with the dots and the two states of the back button.
 */
#include "scenes/MapScene.h"

#include <string>

#include "levels/Data.h"
#include "shell/MapInf.h"
#include "shell/selectMapMove.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/TextOutline.h"
#include "platform/render/sprites.h"
#include "platform/ui/ui.h"
#include "scenes/SceneBasics.h"
#include "ui/UiTextStyle.h"

using namespace engine;

namespace {

constexpr float kHalfHeight = 8;  // the view is 9 x 16 world units
constexpr int kPages = 6, kPerPage = 50, kColumns = 5;
// The page buttons and dots stand clear of the advert banner along the bottom (y < -6.67).
constexpr float kControlsY = -5.75f;

// Where a world point shows in the 540 x 960 UI layout (the camera sits at the origin).
Vec2 worldToReference(float x, float y) {
    // With a height of 960 this is 60 layout units to a world unit. World y grows upwards and
    // layout y downwards, hence the minus: (0, 5.5) becomes (270, 150).
    const float unit = UiRect::kReferenceHeight / (2 * kHalfHeight);
    return {UiRect::kReferenceWidth * 0.5f + x * unit, UiRect::kReferenceHeight * 0.5f - y * unit};
}

void tapTarget(SceneObject& o, Vec2 size) { o.add<BoxCollider>().setSize(size); }

const char* face(const Map& m) {
    if (m.Locked) return "level_locked";
    static const char* faces[] = {"level_open", "level_star1", "level_star2", "level_star3"};
    // A star count outside 0 to 3 gets the plain open picture instead of reading past the table.
    return m.Stars >= 0 && m.Stars <= 3 ? faces[m.Stars] : "level_open";
}

}  // namespace

void buildMapScene(Engine& e) {
    PhysicsWorld::ensure(e);
    // Started from the menu the level list has read the file already; otherwise read it here.
    if (!Data::maps || Data::maps->empty()) {
        // The reader is needed for this call only; the records stay in the static Data::maps. The
        // search below still tests that pointer and works without records.
        Data reader;
        reader.LoadOrCreateMaps();
    }

    SceneObject& cam = e.create("Main Camera");
    cam.add<MainCamera>().halfHeight = kHalfHeight;
    sprite(e, nullptr, "Background", "bg_2", {0, 0, 10}, {9, 16}, -10);

    SceneObject& root = e.create("MapRoot");
    auto& mover = root.add<selectMapMove>();
    root.add<AudioSource>().clip = "click";
    auto& locked = e.create("LockedSound", &root).add<AudioSource>();
    locked.clip = "locked";

    for (int g = 0; g < kPages; ++g) {
        SceneObject& page = e.create("Group" + std::to_string(g), &root);
        mover.Group[g] = page.ref();
        for (int i = 0; i < kPerPage; ++i) {
            // Levels count from 1 across the pages: the first button of the second page is 1 * 50
            // + 0 + 1 = 51, the last of the sixth is 300.
            const int level = g * kPerPage + i + 1;
            const int row = i / kColumns, col = i % kColumns;
            // The columns stand at -3.2, -1.6, 0, 1.6 and 3.2. The ten rows run from 5.5 down to
            // -4.4, which stays above the controls at -5.75.
            const float x = (-1.6f + 0.8f * col) * 2.0f;
            const float y = 5.5f - row * 1.1f;
            const Map* record = nullptr;
            if (Data::maps)
                for (auto& m : *Data::maps)
                    if (m && m->Level == level) {
                        // The records need not be in level order; empty entries are skipped and
                        // the first match wins.
                        record = m.get();
                        break;
                    }
            Map fallback;
            fallback.Level = level;
            // Without a record only level 1 is open, so there is a level to start with.
            fallback.Locked = level != 1;
            const Map& m = record ? *record : fallback;

            SceneObject& b = sprite(e, &page, "xing" + std::to_string(level), face(m), {x, y, 0}, {1.05f, 1.05f}, 1);
            tapTarget(b, {1.0f, 1.0f});
            auto& info = b.add<MapInf>();
            info.Level = m.Level;
            info.Locked = m.Locked;
            info.shakeAmplitude = 0.12f;
            // The same distance in layout units, 0.12 * 60 = 7.2, so that number and sprite shake
            // equally far.
            info.textShakeAmplitude = 0.12f * UiRect::kReferenceHeight / (2 * kHalfHeight);
            info.lockedAudio = &locked;
            // Locked levels carry their number too, above the lock.
            SceneObject& label = e.create("Number", &b);
            // The number is placed from the layout's top-left corner, not from the sprite. Level 1
            // at (-3.2, 5.5) gets its number at (78, 145.2).
            const Vec2 at = worldToReference(x, y + 0.08f);
            label.add<UiRect>(UiRect({0, 0}, at, {60, 40}));
            auto& t = textstyle::kMapLevelNumber.addTo(label, std::to_string(level));
            info.levelText = &t;
        }
    }

    SceneObject& next = sprite(e, &root, "ButtonNext", "icon_next", {3.2f, kControlsY, 0}, {1.3f, 1.3f}, 5);
    tapTarget(next, {1.3f, 1.3f});
    SceneObject& prev = sprite(e, &root, "ButtonReview", "icon_next", {-3.2f, kControlsY, 0}, {1.3f, 1.3f}, 5);
    prev.get<SpriteDisplay>()->flipX = true;
    tapTarget(prev, {1.3f, 1.3f});
    SceneObject& back = sprite(e, &root, "back", "icon_home", {-3.6f, 7.1f, 0}, {1.2f, 1.2f}, 5);
    tapTarget(back, {1.2f, 1.2f});
    // The pressed look is a smaller, tinted copy on the same spot, one sorting step higher and
    // hidden at first. BackButton takes the normal one first, then this one.
    SceneObject& pressed = sprite(e, &root, "backPressed", "icon_home", {-3.6f, 7.1f, -0.01f}, {1.05f, 1.05f}, 6);
    pressed.get<SpriteDisplay>()->color = palette::kPressedTint;
    pressed.setActive(false);
    mover.BackButton = {back.ref(), pressed.ref()};

    for (int g = 0; g < kPages; ++g) {
        // Six dots half a unit apart, from -1.25 to 1.25, are centred on the screen. The first is
        // lit to match the first page.
        SceneObject& dot = sprite(e, &root, "stick", g == 0 ? "page_dot_on" : "page_dot_off",
                                  {-1.25f + 0.5f * g, kControlsY, 0}, {0.42f, 0.42f}, 5);
        mover.stick.push_back(dot.get<SpriteDisplay>());
    }

    SceneObject& title = e.create("MapTitle");
    title.add<UiRect>(UiRect({0.5f, 0}, {0, 56}, {360, 60}));
    textstyle::kMapTitle.addTo(title, "LEVEL MAP");
}
