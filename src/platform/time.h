#pragma once
#include "platform/Time.h"
