#pragma once
// The native share sheet (desktop: clipboard plus a notice).
#include "platform/device/ShareSheet.h"
