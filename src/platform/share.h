#pragma once
// The native share sheet (desktop: clipboard plus a notice).
#include "platform/ShareSheet.h"
