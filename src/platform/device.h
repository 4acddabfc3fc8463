#pragma once
#include "platform/Device.h"
