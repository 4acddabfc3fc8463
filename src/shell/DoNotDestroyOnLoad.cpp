#include "shell/DoNotDestroyOnLoad.h"
