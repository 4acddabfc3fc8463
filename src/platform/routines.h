#pragma once
#include "platform/Routine.h"
