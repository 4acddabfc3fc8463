#pragma once
// Drawing the scene: sprites in the world, the main camera, full-screen GUI overlays, the draw pass.
#include "platform/render/Gui.h"
#include "platform/render/MainCamera.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/SpriteDisplay.h"
