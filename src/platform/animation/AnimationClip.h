#pragma once
#include <string>
#include <vector>

namespace engine {

class SceneObject;

// What a track drives. Alphas and fills leave the other colour channels alone.
enum class AnimProperty {
    PositionX, PositionY, PositionZ,  // local position
    ScaleX, ScaleY, ScaleZ,           // local scale
    Rotation,                         // local rotation, degrees
    SpriteAlpha,                      // SpriteDisplay colour alpha
    ImageAlpha,                       // UiImage colour alpha
    ImageFill,                        // UiImage fill amount
    TextAlpha,                        // UiText colour alpha
    RectAlpha,                        // UiRect alpha: the UI object with everything under it
};

struct Keyframe {
    float time = 0;
    float value = 0;
};

// One property of the clip's object, or of a descendant named by a path such as "Panel/Title".
struct AnimationTrack {
    std::string path;
    AnimProperty property = AnimProperty::PositionX;
    std::vector<Keyframe> keys;  // kept in time order

    AnimationTrack& key(float time, float value);
    float evaluate(float time) const;  // linear between keys, held before the first and after the last
};

// At `time` the clip player calls `methodName` on every behaviour of its object. The behaviour
// reads `stringParameter` through ClipPlayer::firingEvent() when the method takes a text argument.
struct AnimationEvent {
    float time = 0;
    std::string methodName;
    std::string stringParameter;
};

// A keyframed animation that a ClipPlayer plays on its object.
class AnimationClip {
public:
    AnimationClip() = default;
    AnimationClip(std::string clipName, float clipLength, bool looping = false)
        : name(std::move(clipName)), length(clipLength), loop(looping) {}

    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    float speed = 1;   // this clip's own playing speed, times the player's
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;

    AnimationTrack& track(AnimProperty p, std::string path = {});
    AnimationClip& event(float time, std::string method, std::string parameter = {});

    // Puts the pose at `time` (seconds; wrapped for a looping clip, clamped otherwise) on `root`.
    void sample(SceneObject& root, float time) const;
    float wrap(float time) const;
};

// Where a track writes, found once per sample; null when the path or the component is missing.
SceneObject* resolveTrackTarget(SceneObject& root, const std::string& path);
bool readProperty(SceneObject& target, AnimProperty p, float& out);
void writeProperty(SceneObject& target, AnimProperty p, float value);

}  // namespace engine
