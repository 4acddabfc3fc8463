#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/core/Vec2.h"

namespace engine {
class SceneObject;
}

// The level map: six pages of level buttons with page-turn buttons, page indicators and a back
// button. A tap is a press and a release over objects of the same name.
class selectMapMove : public engine::Cloneable<selectMapMove, engine::Behaviour> {
public:
    std::array<engine::ObjectRef, 2> BackButton;  // [1]: the pressed look of "back"
    engine::ObjectRef suo;
    bool isHold = false;
    bool select = false;
    std::string nameobj;
    int32_t group = 0;
    float rootPosX = 0;
    float count = 0;
    std::vector<engine::Ref<engine::SpriteDisplay>> stick;
    std::array<std::string, 2> stickrsprite{"page_dot_off", "page_dot_on"};
    std::array<engine::ObjectRef, 6> Group;
    engine::Ref<engine::AudioSource> buttonClickAudio;

    void onStart() override;
    void onFrame() override;
    void references(engine::RefVisitor& v) override;

    engine::SceneObject* checkTouch(engine::Vec2 screenPosition) const;
    void addaction(engine::SceneObject& obj);
    void holdeffect(const std::string& name);
    void unSelect();
    void EnableGroup(int32_t g);
    void setStick(int32_t g);
    void PlayAudioClip();

    // A release this far (world units) sideways from its press, and mostly sideways, turns the page.
    static constexpr float kSwipeDistance = 1.5f;
    // The shown page follows a sideways drag and then settles: a new page slides in from the side
    // the drag (or the page button) brings it from, over the width of the screen.
    static constexpr float kPageWidth = 9.0f, kSlideSeconds = 0.25f;
    // Where the shown page stands sideways now (0 once settled).
    float pageOffset() const;

private:
    // The page turn of a swipe, as the page buttons would: to the left shows the next page.
    bool swiped(engine::Vec2 releasedAt);
    void slidePage(float fromX);
    void placePage(float x);
    engine::Vec2 pressedAt_{};
    float slideFrom_ = 0, slideT_ = 1;
};
