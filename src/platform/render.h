#pragma once
// Drawing: colours, rectangles, images and text on a Canvas. See Canvas.h for the coordinate flow.
#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/ImageStyle.h"
#include "platform/RectF.h"
#include "platform/TextStyle.h"
#include "platform/Vec2.h"
