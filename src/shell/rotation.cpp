#include "shell/rotation.h"

#include "platform/core/Time.h"

void rotation::onFrame() { object().localRotation += 1.0f * engine::Time::deltaTime(); }
