/*
 * Plays one clip at a time on the owning object: each frame moves the time on, poses the object
 * and calls the events passed. Starting a clip rewinds and bumps a generation counter, which lets
 * the code that calls events notice that a handler started another clip. A cross-fade keeps the
 * earlier values of the new clip's properties and mixes them in after each sample until the fade
 * time is used up.
 */
#include "platform/animation/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace engine {

namespace {
// Any moment of game time after now: the first frame in which the game clock moves again.
constexpr double kStillClockStep = 1e-6;
}  // namespace

AnimationClip& ClipPlayer::addClip(AnimationClip c) {
    // Replacing a clip in place keeps its index, so current_ and last_ still refer to the same
    // slot.
    for (auto& existing : clips)
        if (existing.name == c.name) return existing = std::move(c);
    clips.push_back(std::move(c));
    return clips.back();
}

int ClipPlayer::indexOf(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

AnimationClip* ClipPlayer::clip(std::string_view name) {
    int i = indexOf(name);
    return i < 0 ? nullptr : &clips[i];
}

void ClipPlayer::startClip(int index) {
    current_ = last_ = index;
    time_ = 0;
    fresh_ = true;
    ++generation_;
    wakeNextFrame();
}

bool ClipPlayer::play(std::string_view name) {
    int i = indexOf(name);
    if (i < 0) return false;
    fadeFrom_.clear();
    fadeLength_ = 0;
    startClip(i);
    applyPose();
    return true;
}

bool ClipPlayer::play() {
    if (!playOnStart.empty()) return play(playOnStart);
    return !clips.empty() && play(clips.front().name);
}

bool ClipPlayer::crossFade(std::string_view name, float seconds) {
    int i = indexOf(name);
    if (i < 0) return false;
    if (i == current_) return true;  // already the one playing: it just goes on
    if (seconds <= 0) return play(name);
    fadeFrom_.clear();
    // Only properties the new clip drives are recorded, and this has to happen before applyPose
    // overwrites them. Other properties keep the value they had.
    for (const auto& tr : clips[i].tracks) {
        SceneObject* target = resolveTrackTarget(object(), tr.path);
        float v;
        if (target && readProperty(*target, tr.property, v)) fadeFrom_.push_back({ObjectRef(target), tr.property, v});
    }
    startClip(i);
    fadeLength_ = seconds;
    fadeElapsed_ = 0;
    applyPose();
    return true;
}

// The object keeps its pose, and last_ and time_ stay, so currentClip and normalizedTime still
// answer.
void ClipPlayer::stop() {
    current_ = -1;
    fadeFrom_.clear();
    fadeLength_ = 0;
}

bool ClipPlayer::sample(std::string_view name, float t) {
    const AnimationClip* c = clip(name);
    if (!c) return false;
    c->sample(object(), t);
    return true;
}

bool ClipPlayer::isPlaying(std::string_view name) const { return current_ >= 0 && clips[current_].name == name; }

const std::string& ClipPlayer::currentClip() const {
    static const std::string none;
    return last_ >= 0 && last_ < static_cast<int>(clips.size()) ? clips[last_].name : none;
}

void ClipPlayer::setTime(float t) {
    // Events between the old and the new time are not called; the next advance counts from here.
    time_ = t;
    if (current_ >= 0) applyPose();
}

float ClipPlayer::normalizedTime() const {
    if (last_ < 0 || last_ >= static_cast<int>(clips.size())) return 0;
    float len = clips[last_].length;
    return len > 0 ? time_ / len : 1.f;
}

void ClipPlayer::onEnable() {
    if (!playOnStart.empty()) play(playOnStart);
}

void ClipPlayer::onFrame() {
    const Clock& clock = object().engine().clock();
    advance(clock.deltaTime);
    // A clip that cannot move asks for no frames: one at speed 0 is woken by whoever sets it going
    // again, one on a game clock that stands still goes on as soon as game time moves.
    if (!(playing() || fadeLength_ > 0) || speed == 0) return;
    if (clock.held || !(clock.timeScale > 0)) wakeAfter(kStillClockStep);
    else wakeNextFrame();
}

void ClipPlayer::applyPose() {
    if (current_ < 0) return;
    // The sample writes the new clip's full value first, which is then read back and blended. A
    // held 10 against a sampled 20, 0.125 s into a 0.5 s fade, gives w = 0.25 and 12.5.
    clips[current_].sample(object(), time_);
    if (fadeLength_ <= 0) return;
    float w = std::clamp(fadeElapsed_ / fadeLength_, 0.f, 1.f);
    for (const Held& h : fadeFrom_) {
        SceneObject* o = h.target.get();
        float now;
        if (o && readProperty(*o, h.property, now)) writeProperty(*o, h.property, h.value + (now - h.value) * w);
    }
    if (w >= 1) {
        fadeFrom_.clear();
        fadeLength_ = 0;
    }
}

void ClipPlayer::advance(float dt) {
    if (current_ < 0) return;
    const int index = current_;
    const AnimationClip& c = clips[index];
    const float step = dt * speed * c.speed;
    const float from = time_;
    time_ += step;
    // The fade moves forward even when speed is negative, and it ignores the clip's own speed.
    if (fadeLength_ > 0) fadeElapsed_ += dt * std::abs(speed);
    bool ended = false;
    if (!c.loop) {
        if (step > 0 && time_ >= c.length) time_ = c.length, ended = true;
        if (step < 0 && time_ <= 0) time_ = 0, ended = true;
    }
    // Posing comes before the events, so their handlers see the object at the new time.
    applyPose();
    const uint64_t gen = generation_;
    if (step > 0) fireEvents(c, from, time_);
    fresh_ = false;
    // An event may have started another clip; that one carries on.
    if (ended && gen == generation_) current_ = -1;
}

// The span excludes from and includes to, so an event lying exactly on a frame boundary is not
// called in both frames. A fresh clip also includes from, for an event at the very start.
void ClipPlayer::fireEvents(const AnimationClip& c, float from, float to) {
    due_.clear();
    for (size_t i = 0; i < c.events.size(); ++i) {
        const float e = c.events[i].time;
        if (!c.loop || c.length <= 0) {
            if ((e > from || (fresh_ && e >= from)) && e <= to) due_.push_back({e, i});
            continue;
        }
        // A looping clip passes each event once per loop.
        float n = std::ceil((from - e) / c.length);
        // With length 2, an event at 0.5 and a step from 2.3 to 4.6, n is 1 and the event is due
        // at 2.5 and 4.5.
        float at = e + std::max(0.f, n) * c.length;
        if (at <= from && !(fresh_ && at == from)) at += c.length;
        for (; at <= to; at += c.length) due_.push_back({at, i});
    }
    // Due times were gathered event by event, possibly over several loops, so they need sorting; a
    // stable sort keeps events due together in clip order.
    std::stable_sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    const uint64_t gen = generation_;
    for (const Due& d : due_) {
        const AnimationEvent& ev = c.events[d.index];
        firing_ = &ev;
        for (Behaviour* b : object().getAll<Behaviour>()) b->callMethod(ev.methodName);
        firing_ = nullptr;
        if (gen != generation_) break;  // the event switched clips
    }
}

}  // namespace engine
