/*
 * Runs a prize wheel of up to eight segments that, after the first spin, can be spun once per wait
 * of msToWait milliseconds. CheckDailyTimer, called on enable and from onFrame, compares the clock
 * with PlayerInfo::lastChestOpened and shows either the spin button or a countdown. Spin starts
 * WheelRoutine, which restarts the wait, speeds the wheel up, draws a winner by weight, steers to
 * its segment and stores the prize. Reminder notifications are replaced with each spin.
 */
#include "services/SpinWheel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "levels/PlayerInfo.h"
#include "levels/PlayerStats.h"
#include "platform/device/Notifications.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"
#include "session/ProductInfo.h"
#include "session/ReducedMotion.h"

using engine::Prefs;

namespace {

// Returns exactly the goal once it is within maxDelta and does not step past it; WheelRoutine's
// exact float comparisons rely on that.
float moveTowards(float from, float to, float maxDelta) {
    if (std::fabs(to - from) <= maxDelta) return to;
    return from + (to > from ? maxDelta : -maxDelta);
}

void show(engine::ObjectRef r, bool on) {
    if (auto* o = r.get()) o->setActive(on);
}

}  // namespace

void SpinWheel::references(engine::RefVisitor& v) {
    v(wheel, cursor, notifyImage, dailyBonusCollectButton, winnerRewardObject, dailyBonusCollectTextObject,
          closeScreenButton, spinRewardAudioSource);
}

void SpinWheel::bindMethods() { bindMethod("Spin", [this] { Spin(); }); }

void SpinWheel::onCreate() {
    PlayerInfo::Init();
    spinRewardAudioSource = object().get<engine::AudioSource>();
    if (auto* c = cursor.get()) c->speed = 0;
    // Children Icon0 to Icon7 take the pictures of the rewards in the same order; absent ones are
    // skipped.
    if (auto* w = wheel.get())
        for (size_t i = 0; i < 8 && i < spinWheelRewards.size(); ++i)
            if (auto* icon = w->findChild("Icon" + std::to_string(i)))
                if (auto* img = icon->get<engine::UiImage>()) img->image = spinWheelRewards[i].icon;
}

void SpinWheel::onStart() {
    Prefs& p = Prefs::current();
    // The stored flag makes this happen once; after that WheelRoutine renews the reminders with
    // each spin.
    if (p.getInt(PlayerInfo::PUSH_REWARD_NOTIFY_KEY, 0) == 0) {
        p.setInt(PlayerInfo::PUSH_REWARD_NOTIFY_KEY, 1);
        sendNotifications(static_cast<int32_t>(msToWait), 8, PlayerInfo::spinNotificationIncrementId);
        p.flush();
    }
    engine::Log::line(std::to_string(static_cast<long long>(msToWait)));
}

void SpinWheel::onEnable() {
    stopAllRoutines();
    if (auto* w = wheel.get()) w->localRotation = static_cast<float>(engine::Random::range(0, 8) * 45);
    CheckDailyTimer();  // the first frame shown already tells whether a spin is there
}

// Brings the rotation into the range from 0 up to 360. fmod keeps the sign, so -1665 gives -225
// and then 135.
float SpinWheel::wheelAngle() const {
    const engine::SceneObject* w = wheel.get();
    if (!w) return 0;
    float a = std::fmod(w->localRotation, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

// The wheel's angle falls as it spins, so the sampled position climbs from 0 towards 1 across a
// segment: at 100 degrees, 10 are left in the segment and it is 1 - 10/45, about 0.78.
void SpinWheel::onFrame() {
    CheckDailyTimer();
    // The pointer flicks as each segment passes it, unless the pictures are to hold still.
    if (auto* c = cursor.get())
        c->sample(cursorClipName, ReducedMotion::on(object().engine()) ? 0.f : 1.0f - std::fmod(wheelAngle(), 45.0f) / 45.0f);
}

float SpinWheel::remainingSeconds() { return remainingSeconds(msToWait); }

bool SpinWheel::spinReady(float msToWait) {
    return Prefs::current().getInt(PlayerInfo::REAWRDED_FIRST_TIME_KEY, 0) == 0 || remainingSeconds(msToWait) < 0;
}

float SpinWheel::remainingSeconds(float msToWait) {
    const uint64_t now = PlayerInfo::CurrentTickCount();
    if (now < PlayerInfo::lastChestOpened) {
        // The clock went back past the last spin: count the wait from now rather than reading the
        // negative difference as ages, which would hand out a spin for every clock change.
        PlayerInfo::lastChestOpened = now;
        Prefs::current().setString(PlayerInfo::DAILY_REWARDED_KEY, std::to_string(now));
    }
    // Ticks divided by 10000 give milliseconds: 1,000,000,000 ticks are 100,000 ms, so a wait of
    // 3,600,000 ms has 3500 seconds left. The check above keeps this unsigned subtraction from
    // wrapping.
    const uint64_t elapsed = (now - PlayerInfo::lastChestOpened) / 10000;
    // In double: near six hours a float cannot tell one millisecond from the next.
    return static_cast<float>((static_cast<double>(msToWait) - static_cast<double>(elapsed)) / 1000.0);
}

void SpinWheel::setStatus(const std::string& text) {
    if (auto* o = dailyBonusCollectTextObject.get())
        if (auto* t = o->getInChildren<engine::UiText>(true)) t->text = text;
}

bool SpinWheel::boolIsRewardReady() {
    if (remainingSeconds() < 0) {
        show(winnerRewardObject, false);
        show(notifyImage, true);
        setStatus("Ready!");
        return true;
    }
    return false;
}

std::string SpinWheel::countdownText(float remaining) {
    // Rounded once, up front: rounding only the seconds would show "60s" for the last half second
    // of every minute.
    const long total = std::max(0L, std::lround(remaining));
    // 3725.4 seconds become 3725, shown as 1h 2m 05s; a negative value is held at 0.
    const long hours = total / 3600, minutes = total % 3600 / 60, seconds = total % 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld", seconds);
    return "Next Spin Available In\n" + std::to_string(hours) + "h " + std::to_string(minutes) + "m " + buf + "s";
}

void SpinWheel::CheckDailyTimer() {
    if (Prefs::current().getInt(PlayerInfo::REAWRDED_FIRST_TIME_KEY, 0) == 0) {
        setStatus("Ready!");
    } else if (!boolIsRewardReady()) {
        const float left = remainingSeconds();
        setStatus(countdownText(left));
        // The status shows whole seconds, rounded: it changes when the next half second is passed, and
        // the spin comes back when the wait is over.
        const long shown = std::max(0L, std::lround(left));
        // With 10.3 seconds left the text says 10 and turns to 9 below 9.5, so the wake is due in
        // 0.8 seconds.
        wakeAfterUnscaled(shown > 0 ? left - (double(shown) - 0.5) : left);
        // A spin was taken in this wait (in this run or an earlier one): no button and no badge.
        show(notifyImage, false);
        show(dailyBonusCollectButton, false);
        return;
    }
    show(notifyImage, true);
    show(dailyBonusCollectButton, true);
    show(winnerRewardObject, false);
}

void SpinWheel::Spin() { startRoutine(WheelRoutine()); }

// Walks down the weights until value is used up: with 10, 20 and 70, a value of 25 becomes 15,
// then -5, and picks index 1. The last segment takes whatever is left, and an empty list gives 0,
// which the caller must check against the size.
int SpinWheel::winnerFor(int value, const std::vector<SpinWheelReward>& rewards) {
    const int last = std::min<int>(8, static_cast<int>(rewards.size())) - 1;
    for (int i = 0; i <= last; ++i) {
        value -= rewards[i].probability;
        if (value <= 0 || i == last) return i;
    }
    return 0;
}

engine::Routine SpinWheel::WheelRoutine() {
    show(closeScreenButton, false);
    // The key and the time are written before the wheel moves: onFrame can call CheckDailyTimer
    // during the spin, which would otherwise put the spin button back.
    Prefs::current().setInt(PlayerInfo::REAWRDED_FIRST_TIME_KEY, 1);
    PlayerInfo::lastChestOpened = PlayerInfo::CurrentTickCount();
    PlayerInfo::isRewardAvailable = 1;
    PlayerStats::addSpin();
    show(dailyBonusCollectTextObject, false);
    show(dailyBonusCollectButton, false);
    show(notifyImage, false);
    cancelNotifications(8, PlayerInfo::spinNotificationIncrementId);
    sendNotifications(static_cast<int32_t>(msToWait), 8, PlayerInfo::spinNotificationIncrementId);
    speed = 0;

    while (speed < 150) {
        const float dt = engine::Time::deltaTime();
        speed = moveTowards(speed, 150, 150 * dt);
        if (auto* w = wheel.get()) w->localRotation -= speed * dt;
        co_await engine::next_frame();
    }

    int total = 0;
    for (const SpinWheelReward& r : spinWheelRewards) total += r.probability;
    target = engine::Random::range(0, total);
    target = winnerFor(target, spinWheelRewards);
    // More than four full turns downwards, ending on the segment: index 3 gives 135 - 1800 =
    // -1665, the same position as 135.
    target_angle = static_cast<float>(target * 45 - 360 - 1440);
    // A false stop comes first: 12.5 halts short of the target, -32.5 runs past it. Once that is
    // reached, intrigue becomes 0 and the wheel moves on to the exact angle.
    intrigue = engine::Random::value() > 0.5f ? 12.5f : -32.5f;
    current_angle = wheelAngle();

    while (!(intrigue == 0 && current_angle == target_angle + intrigue)) {
        const float dt = engine::Time::deltaTime();
        // The goal speed follows the distance left, capped at 150: 30 degrees away gives 30 / 3 +
        // 2 = 12. The added 2 keeps the wheel moving, so it arrives instead of slowing without
        // end.
        const float goal = std::min(150.0f, std::fabs(current_angle - intrigue - target_angle) / 3.0f + 2.0f);
        speed = moveTowards(speed, goal, 2 * dt * (std::fabs(speed) + 5));
        current_angle = moveTowards(current_angle, target_angle + intrigue, 2 * speed * dt);
        if (auto* w = wheel.get()) w->localRotation = current_angle;
        if (current_angle == target_angle + intrigue) intrigue = 0;
        if (intrigue == 0 && current_angle == target_angle) break;
        co_await engine::next_frame();
    }

    const int32_t prize = target < static_cast<int>(spinWheelRewards.size()) ? spinWheelRewards[target].prize() : 0;
    if (auto* o = winnerRewardObject.get()) {
        if (auto* t = o->getInChildren<engine::UiText>(true))
            t->text = "Congratulations!!!\nyou have got +" + std::to_string(prize) +
                      " seconds extra time to play in any level.";
        o->setActive(true);
    }
    if (auto* a = spinRewardAudioSource.get()) a->playOneShot(spinRewardAudioClip);
    // The prize is stored only here, after the wheel has settled.
    PlayerInfo::rewardValue = prize;
    PlayerInfo::SaveValues();
    show(dailyBonusCollectTextObject, true);
    show(closeScreenButton, true);
}

// Reminder i is due i waits from now: 7,200,000 ms gives a step of 7200 seconds, so the third
// comes after 21,600. Ids start at notifIncrementId + 1, and cancelNotifications needs the same
// count and base to remove them all.
void SpinWheel::sendNotifications(int32_t waitDuration, int32_t repeatIndex, int32_t notifIncrementId) {
    auto& n = engine::Notifications::of(object().engine());
    const int64_t step = waitDuration / 1000;
    for (int32_t i = 1; i <= repeatIndex; ++i) {
        engine::LocalNotification content;
        content.text = ProductInfo::spinUnlockedText;
        content.title = ProductInfo::gameName;
        content.smallIcon = "small_icon";
        content.defaults = -1;
        n.schedule(notifIncrementId + i, content, i * step);
    }
}

void SpinWheel::cancelNotifications(int32_t repeatIndex, int32_t notifIncrementId) {
    auto& n = engine::Notifications::of(object().engine());
    for (int32_t i = 1; i <= repeatIndex; ++i) n.cancel(notifIncrementId + i);
}
