#pragma once
// Widgets in the 540 x 960 reference layout (see UiRect.h) and the pointer dispatch of UiSystem.
#include "platform/ScrollArea.h"
#include "platform/TextOutline.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiRect.h"
#include "platform/UiSlider.h"
#include "platform/UiSystem.h"
#include "platform/UiText.h"
