#pragma once
// Drawing: colours, rectangles, images and text on a Canvas. See Canvas.h for the coordinate flow.
#include "platform/render/Canvas.h"
#include "platform/core/Color.h"
#include "platform/render/ImageStyle.h"
#include "platform/core/RectF.h"
#include "platform/render/TextStyle.h"
#include "platform/core/Vec2.h"
