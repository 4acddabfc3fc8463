#include "scenes/SpinWheelPanel.h"

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/ui/ui.h"
#include "scenes/UiBuilder.h"
#include "services/SpinWheel.h"

using namespace engine;
using namespace palette;

namespace {

// Seconds of extra time and weights, clockwise from the top; the big prizes are the rare ones.
struct Segment {
    int seconds;
    int weight;
};
constexpr Segment kSegments[8] = {{10, 4}, {20, 3}, {5, 4}, {30, 2}, {15, 3}, {60, 1}, {10, 4}, {45, 1}};

}  // namespace

SceneObject& buildSpinWheelPanel(Engine& e, SceneObject* parent, SceneObject& badge, SceneObject& menu) {
    UiBuilder ui{e};
    // Clear of the advert banner along the bottom of the screen.
    SceneObject& panel = ui.dialog(parent, "SpinWheelScreen", "Daily Spin", {500, 770}, {0, 0});
    SceneObject& screen = *panel.parent();

    // The wheel image's first segment starts at the top; turned half a segment back, segment i is
    // centred under the pointer when the wheel stands at i * 45 degrees.
    SceneObject& wheel = ui.area(&panel, "Wheel", {0.5f, 0}, {0, 330}, {400, 400});
    SceneObject& face = ui.image(&wheel, "Face", "wheel", {0.5f, 0.5f}, {0, 0}, {400, 400});
    face.localRotation = 22.5f;
    for (int i = 0; i < 8; ++i) {
        // Each segment's slot turns with it, so its icon and prize read outwards along the segment.
        SceneObject& slot = ui.area(&wheel, "Slot" + std::to_string(i), {0.5f, 0.5f}, {0, 0}, {10, 10});
        slot.localRotation = -45.0f * i;
        ui.image(&slot, "Icon" + std::to_string(i), "clock", {0.5f, 0.5f}, {0, -132}, {44, 44});
        ui.label(&slot, "Prize", "+" + std::to_string(kSegments[i].seconds) + "s", textstyle::kWheelPrize, {0.5f, 0.5f},
                 {0, -88}, {80, 30});
    }
    ui.image(&panel, "Hub", "wheel_hub", {0.5f, 0}, {0, 330}, {96, 96});

    SceneObject& pointer = ui.image(&panel, "Pointer", "wheel_pointer", {0.5f, 0}, {0, 126}, {66, 66});
    auto& tick = pointer.add<ClipPlayer>();
    AnimationClip clip("PointerTick", 1.0f);
    clip.track(AnimProperty::Rotation).key(0, 0).key(0.42f, 0).key(0.52f, 22).key(0.75f, 0).key(1, 0);
    tick.addClip(clip);

    SceneObject& status = ui.area(&panel, "StatusText", {0.5f, 1}, {0, -205}, {440, 70});
    auto& statusText = status.add<UiText>("Ready!", 28, kInk);
    statusText.bold = true;

    SceneObject& spin = ui.button(&panel, "SpinButton", "SPIN!", "button_wide_green", {0.5f, 1}, {0, -118},
                                  {300, 96}, {screen.ref(), "Spin"});

    // Inside the panel's rim; the long prize line wraps within the box.
    SceneObject& prize = ui.area(&panel, "PrizeMessage", {0.5f, 1}, {0, -118}, {440, 124});
    prize.add<UiImage>("notice_box").raycastTarget = false;
    auto& prizeText = ui.label(&prize, "Text", "", textstyle::kPrizeText, {0.5f, 0.5f}, {0, 0}, {400, 104});
    prizeText.bold = true;
    prize.setActive(false);

    SceneObject& close = ui.iconButton(&panel, "CloseButton", "icon_close", {1, 0}, {-20, 20}, 80,
                                       {menu.ref(), "giftMenuBackFun"});
    close.get<UiButton>()->cancel = true;

    auto& source = screen.add<AudioSource>();
    source.clip = "prize";
    auto& w = screen.add<SpinWheel>();
    w.wheel = wheel.ref();
    w.cursor = &tick;
    w.cursorClipName = "PointerTick";
    for (const Segment& s : kSegments) w.spinWheelRewards.push_back({"clock", {s.seconds}, s.weight});
    w.notifyImage = badge.ref();
    w.dailyBonusCollectButton = spin.ref();
    w.winnerRewardObject = prize.ref();
    w.dailyBonusCollectTextObject = status.ref();
    w.closeScreenButton = close.ref();
    w.spinRewardAudioClip = "prize";
    screen.setActive(false);
    return screen;
}
