#pragma once
// The mobile ads network: banner, interstitial and rewarded video (desktop test-mode layer).
#include "platform/net/AdNetwork.h"
#include "platform/net/AdUnit.h"
