#pragma once
// One tile of the board. Other parts act on a tile by setting its fields; the tile reacts in its next
// frame step: its looks, its clearing (power, popup, score, sound), its row shift and its landing push.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Vec2.h"

namespace engine {
struct Collision;
class RigidBody;
class SpriteDisplay;
}

class Fruit : public engine::Cloneable<Fruit, engine::Behaviour> {
public:
    Fruit() = default;

    int32_t fruitID = 0;
    engine::Vec2 positionMap{};  // column, row (row 0 at the bottom)
    int32_t type = 0;
    int32_t FruitPower = 0;  // a TilePower value: plain, frozen or one of the powers
    // The tile's looks and effect templates, at the slots TilePower names.
    std::vector<engine::ObjectRef> FruitPowerEffect = std::vector<engine::ObjectRef>(7);
    std::vector<engine::ObjectRef> ScoreEffects;  // popups for -5, +10, +20, then the star effect
    std::vector<engine::ObjectRef> soundeff;      // clearing sounds of the powers, at their TilePower slots
    float speed = 0;
    bool isSelected = false;
    bool isDestroy = false;
    bool UnFreeze = false;
    int32_t Score = 10;

private:
    bool spawn = false;
    bool des = false;

public:
    float cd = 0;

private:
    bool d = false;
    bool InviRenderer = false;

public:
    int32_t index_ = 0;

    // The tile behaviour of a tile object, or null when the object is gone or is no tile.
    static Fruit* of(engine::ObjectRef obj);
    // Marks for clearing every tile on the board for which `pred` holds: what a power's clearing takes.
    static void flagWhere(const std::function<bool(const Fruit&)>& pred);
    // Plays a sound template's copy placed between the speakers as a tile of that board column would be.
    static void playSound(engine::SceneObject& sound, float column);

    void onStart() override;
    // Whoever flags it to clear, thaw or take a power asks for its next frame; it asks for more while
    // it clears. A change of selection is input, and its fall is the physics world's to ask for.
    void onFrame() override;
    void onCollisionBegin(const engine::Collision& c) override;
    void references(engine::RefVisitor& v) override;

    void Selected();
    void UnSelected();
    void DestroiFruit();
    void addsoundeffect(const std::vector<engine::ObjectRef>& sound);
    void rePosmap();

    void AddEffect(int32_t power);
    void EffectSpawn(engine::SceneObject& obj, int32_t power);
    void Power1();
    void Power2();
    void Power3();

    bool cleared() const { return des; }
    // Whether the tile was drawn in the last picture, and where (world): a press lands on what the
    // player saw, before this frame's physics moved a falling tile on.
    bool drawn() const { return !InviRenderer; }
    engine::Vec2 drawnAt() const;

private:
    void refreshIndex();  // index_ from FruitMap
    void setShown(engine::ObjectRef o, bool on);
    engine::SpriteDisplay* picture();

    // Components of this very object, looked up once: every frame step needs them. Handles, so a
    // spawned copy points at its own.
    engine::Ref<engine::RigidBody> body_;
    engine::Ref<engine::SpriteDisplay> picture_;
    bool looked_ = false;
    engine::Vec2 drawnAt_{};
    bool hasDrawnAt_ = false;  // set by its first frame step

    // The look the frame step last put on (selected or not, frozen or not), so it is put on again
    // only when that changes: nothing but this behaviour switches the parts of a tile's look. A copy
    // starts with none and puts its own on at its first frame step.
    struct AppliedLook {
        int look = -1;
        AppliedLook() = default;
        AppliedLook(const AppliedLook&) {}
        AppliedLook& operator=(const AppliedLook&) {
            look = -1;
            return *this;
        }
    } applied_;
};
