#pragma once
// Widgets in the 540 x 960 reference layout (see UiRect.h) and the pointer dispatch of UiSystem.
#include "platform/ui/ScrollArea.h"
#include "platform/ui/TextOutline.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
