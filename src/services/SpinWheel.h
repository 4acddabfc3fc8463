#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Behaviour.h"
#include "services/SpinWheelReward.h"

// The daily wheel: one spin per waiting period for seconds of extra play time, a countdown to the
// next spin, and reminders when a spin is available again.
class SpinWheel : public engine::Cloneable<SpinWheel, engine::Behaviour> {
public:
    engine::ObjectRef wheel;  // children "Icon0".."Icon7" show the segment icons
    engine::Ref<engine::ClipPlayer> cursor;
    float speed = 45;
    std::string cursorClipName;
    int32_t target = 0;
    float target_angle = 0;
    float current_angle = 0;
    float intrigue = 0;
    std::vector<SpinWheelReward> spinWheelRewards;
    engine::ObjectRef notifyImage;
    engine::ObjectRef dailyBonusCollectButton;
    engine::ObjectRef winnerRewardObject;
    engine::ObjectRef dailyBonusCollectTextObject;
    engine::ObjectRef closeScreenButton;
    std::string spinRewardAudioClip;
    engine::Ref<engine::AudioSource> spinRewardAudioSource;
    float msToWait = 21600000;

    void bindMethods() override;
    void onCreate() override;
    void onStart() override;
    void onEnable() override;
    void onFrame() override;

    void Spin();
    void CheckDailyTimer();
    bool boolIsRewardReady();
    void sendNotifications(int32_t waitDuration, int32_t repeatIndex, int32_t notifIncrementId);
    void cancelNotifications(int32_t repeatIndex, int32_t notifIncrementId);
    engine::Routine WheelRoutine();

    // The status line for `remaining` seconds: "Next Spin Available In\n5h 3m 07s".
    static std::string countdownText(float remaining);
    // The segment a draw value picks: the first whose running total of weights reaches it.
    static int winnerFor(int value, const std::vector<SpinWheelReward>& rewards);
    float wheelAngle() const;  // 0..360
    // Whether a spin may be taken now: never spun, or the wait of `msToWait` since the last spin is over.
    static bool spinReady(float msToWait);
    // Seconds until the wait of `msToWait` since the last spin is over (below 0 once it is).
    static float remainingSeconds(float msToWait);

    void references(engine::RefVisitor& v) override;

private:
    float remainingSeconds();
    void setStatus(const std::string& text);
};
