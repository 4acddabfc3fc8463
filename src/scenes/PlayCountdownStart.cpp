/*
 * Raises the shared GlobalValues::cdstart flag in the behaviour's start step.
 */
#include "scenes/PlayCountdownStart.h"

#include "play/GlobalValues.h"

void PlayCountdownStart::onStart() { GlobalValues::cdstart = true; }
