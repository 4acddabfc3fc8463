#include "shell/rotation.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "session/ReducedMotion.h"

void rotation::onFrame() {
    if (ReducedMotion::on(object().engine())) return;
    object().localRotation += 1.0f * engine::Time::deltaTime();
    wakeNextFrame();
}
