/*
 * Draws a random index at start and shows that picture, leaving the image unchanged when the list
 * is too short for it.
 */
#include "shell/Backgrounds.h"

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"

void Backgrounds::onStart() {
    thisBackground = object().get<engine::SpriteDisplay>();
    id = engine::Random::range(0, 4);
    if (auto* s = thisBackground.get(); s && id < static_cast<int>(backgroundSprites.size()))
        s->image = backgroundSprites[id];
}
