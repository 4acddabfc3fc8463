#include "services/SpinWheelReward.h"
