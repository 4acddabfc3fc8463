#include "session/DoNotDestroyOnLoad.h"
