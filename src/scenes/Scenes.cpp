#include "scenes/Scenes.h"

#include "platform/Engine.h"

void registerAllScenes(engine::Engine& engine) {
    (void)engine;
}
