#pragma once
// Drawing the scene: sprites in the world, the main camera, full-screen GUI overlays, the draw pass.
#include "platform/Gui.h"
#include "platform/MainCamera.h"
#include "platform/SceneRenderer.h"
#include "platform/SpriteDisplay.h"
