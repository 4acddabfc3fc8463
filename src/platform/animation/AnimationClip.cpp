/*
 * Turns keyframed tracks into property values on a scene object and its descendants. Sampling
 * wraps or clamps the time once, then for each track finds the target by path, interpolates the
 * keys and writes the result. Keys and events are inserted in time order, which the binary
 * searches rely on; code that fills those vectors directly has to keep that order. Reading and
 * writing a property are separate functions, so a caller can fetch a pose and blend it.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace engine {

AnimationTrack& AnimationTrack::key(float time, float value) {
    // A key goes after those with an equal time. Between the outer keys, two keys at one time
    // therefore make a jump: the earlier value is approached, the later one holds from that
    // moment.
    auto at = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    keys.insert(at, Keyframe{time, value});
    return *this;
}

float AnimationTrack::evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The two checks above leave t strictly inside the key range, so hi and the key before it both
    // exist. With keys 10 at 0 s and 20 at 2 s, t = 0.5 gives u = 0.25 and 12.5.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    float u = span > 0 ? (t - lo->time) / span : 1.f;
    return lo->value + (hi->value - lo->value) * u;
}

// Returns the existing track for this property and path, or adds an empty one. Adding another
// track may reallocate the vector and invalidate the reference.
AnimationTrack& AnimationClip::track(AnimProperty p, std::string path) {
    for (auto& t : tracks)
        if (t.property == p && t.path == path) return t;
    tracks.push_back(AnimationTrack{std::move(path), p, {}});
    return tracks.back();
}

AnimationClip& AnimationClip::event(float time, std::string method, std::string parameter) {
    auto at = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(at, AnimationEvent{time, std::move(method), std::move(parameter)});
    return *this;
}

float AnimationClip::wrap(float t) const {
    if (length <= 0) return 0;
    if (loop) {
        // fmod keeps the sign of t, so a length of 2 turns 5 into 1 and -0.5 into 1.5; exactly 2
        // becomes 0, the start pose.
        float w = std::fmod(t, length);
        return w < 0 ? w + length : w;
    }
    return std::clamp(t, 0.f, length);
}

void AnimationClip::sample(SceneObject& root, float t) const {
    const float at = wrap(t);
    for (const auto& tr : tracks)
        if (SceneObject* target = resolveTrackTarget(root, tr.path)) writeProperty(*target, tr.property, tr.evaluate(at));
}

// Walks down one name per path segment, taking the first child that matches. An empty path gives
// root itself. For "Panel/Title" start goes 0, 6, 11, and 11 is the path's length, which ends the
// walk.
SceneObject* resolveTrackTarget(SceneObject& root, const std::string& path) {
    SceneObject* o = &root;
    size_t start = 0;
    while (o && start < path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part(path.data() + start, (slash == std::string::npos ? path.size() : slash) - start);
        SceneObject* next = nullptr;
        for (const ObjectRef& c : o->children())
            if (SceneObject* co = c.get(); co && co->name() == part) {
                next = co;
                break;
            }
        o = next;
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return o;
}

// False means the component is missing, and out is then left untouched.
bool readProperty(SceneObject& o, AnimProperty p, float& out) {
    switch (p) {
        case AnimProperty::PositionX: out = o.localPosition.x; return true;
        case AnimProperty::PositionY: out = o.localPosition.y; return true;
        case AnimProperty::PositionZ: out = o.localPosition.z; return true;
        case AnimProperty::ScaleX: out = o.localScale.x; return true;
        case AnimProperty::ScaleY: out = o.localScale.y; return true;
        case AnimProperty::ScaleZ: out = o.localScale.z; return true;
        case AnimProperty::Rotation: out = o.localRotation; return true;
        case AnimProperty::SpriteAlpha:
            if (auto* s = o.get<SpriteDisplay>()) return out = s->color.a, true;
            return false;
        case AnimProperty::ImageAlpha:
            if (auto* i = o.get<UiImage>()) return out = i->color.a, true;
            return false;
        case AnimProperty::ImageFill:
            if (auto* i = o.get<UiImage>()) return out = i->style.fillAmount, true;
            return false;
        case AnimProperty::TextAlpha:
            if (auto* t = o.get<UiText>()) return out = t->color.a, true;
            return false;
        case AnimProperty::RectAlpha:
            if (auto* r = o.get<UiRect>()) return out = r->alpha, true;
            return false;
    }
    return false;
}

void writeProperty(SceneObject& o, AnimProperty p, float v) {
    switch (p) {
        case AnimProperty::PositionX: o.localPosition.x = v; break;
        case AnimProperty::PositionY: o.localPosition.y = v; break;
        case AnimProperty::PositionZ: o.localPosition.z = v; break;
        case AnimProperty::ScaleX: o.localScale.x = v; break;
        case AnimProperty::ScaleY: o.localScale.y = v; break;
        case AnimProperty::ScaleZ: o.localScale.z = v; break;
        case AnimProperty::Rotation: o.localRotation = v; break;
        case AnimProperty::SpriteAlpha:
            if (auto* s = o.get<SpriteDisplay>()) s->color.a = v;
            break;
        case AnimProperty::ImageAlpha:
            if (auto* i = o.get<UiImage>()) i->color.a = v;
            break;
        case AnimProperty::ImageFill:
            // Unlike the other properties this one is written through a setter, while readProperty
            // takes style.fillAmount directly.
            if (auto* i = o.get<UiImage>()) i->setFillAmount(v);
            break;
        case AnimProperty::TextAlpha:
            if (auto* t = o.get<UiText>()) t->color.a = v;
            break;
        case AnimProperty::RectAlpha:
            if (auto* r = o.get<UiRect>()) r->alpha = v;
            break;
    }
}

}  // namespace engine
