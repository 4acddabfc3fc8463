#pragma once
// The second video-ad network, placements "video" and "rewardedVideo" (desktop test-mode layer).
#include "platform/net/VideoAdNetwork.h"
