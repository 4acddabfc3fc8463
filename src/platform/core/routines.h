#pragma once
#include "platform/core/Routine.h"
