/*
 * Stops the clip by setting its speed to zero when the pause flag changes, and restores it on
 * resume or disable.
 */
#include "board/StillWhilePaused.h"

#include "board/GlobalValues.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/SceneObject.h"

void StillWhilePaused::onFrame() {
    if (GlobalValues::isPause != held_) hold(GlobalValues::isPause);
}

void StillWhilePaused::onDisable() {
    if (held_) hold(false);
}

void StillWhilePaused::hold(bool on) {
    held_ = on;
    engine::ClipPlayer* player = object().get<engine::ClipPlayer>();
    if (!player) return;
    if (on) {
        // Saved only on entering a hold, before the zero overwrites it.
        speed_ = player->speed;
        player->speed = 0;
    } else {
        player->speed = speed_;
        player->wakeNextFrame();
    }
}
