#pragma once
// The one web request the game makes: an HTTP GET whose body is read as text.
#include "platform/net/WebClient.h"
