#pragma once
// The mobile ads network: banner, interstitial and rewarded video (desktop test-mode layer).
#include "platform/AdNetwork.h"
#include "platform/AdUnit.h"
