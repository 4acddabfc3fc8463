#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"

namespace engine {

// Plays AnimationClips on its object in scaled game time. A player on a hidden object, or switched
// off, does not advance. Events fire once each time playback passes their time.
class ClipPlayer : public Cloneable<ClipPlayer, Behaviour> {
public:
    std::vector<AnimationClip> clips;
    // Played whenever the player is switched on or its object shown (an effect template's copy
    // starts its animation the moment its player is switched on). Empty: nothing plays by itself.
    std::string playOnStart;
    float speed = 1;

    AnimationClip& addClip(AnimationClip c);
    AnimationClip* clip(std::string_view name);

    // Starts `name` from the beginning; false when there is no such clip.
    bool play(std::string_view name);
    bool play();  // the playOnStart clip, else the first one
    // Blends from the current pose into `name` (from its beginning) over `seconds`.
    bool crossFade(std::string_view name, float seconds);
    void stop();
    // Applies the pose of `name` at `time` seconds without playing it.
    bool sample(std::string_view name, float time);

    bool playing() const { return current_ >= 0; }
    bool isPlaying(std::string_view name) const;
    const std::string& currentClip() const;
    float time() const { return time_; }
    void setTime(float t);
    // Time over the clip length; keeps growing past 1 on a looping clip.
    float normalizedTime() const;

    // The event whose method is being called, or null outside event calls.
    const AnimationEvent* firingEvent() const { return firing_; }

    void onEnable() override;
    // Asks for the next frame while a clip plays or a cross-fade runs, unless it cannot move: at a
    // speed of 0 (who sets `speed` from 0 asks the next frame), or while game time stands still.
    void onFrame() override;
    // A cross-fade holds the objects it blends: in a spawned copy they are the copy's own.
    void references(RefVisitor& v) override {
        for (Held& h : fadeFrom_) v(h.target);
    }
    // Moves the playback by dt seconds of game time (what each frame step does).
    void advance(float dt);

private:
    struct Held {
        ObjectRef target;
        AnimProperty property;
        float value;
    };
    void startClip(int index);
    void applyPose();
    void fireEvents(const AnimationClip& c, float from, float to);
    int indexOf(std::string_view name) const;

    int current_ = -1;  // index into clips, -1 when stopped
    int last_ = -1;     // the clip that played last, for currentClip() after it ended
    float time_ = 0;
    float fadeLength_ = 0, fadeElapsed_ = 0;
    std::vector<Held> fadeFrom_;  // the pose when the cross-fade began
    const AnimationEvent* firing_ = nullptr;
    bool fresh_ = false;        // just started: an event at the very start is due too
    uint64_t generation_ = 0;   // counts clip starts
    struct Due {
        float at;
        size_t index;
    };
    std::vector<Due> due_;
};

}  // namespace engine
