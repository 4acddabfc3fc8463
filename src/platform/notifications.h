#pragma once
// Local reminders: scheduled by identifier, kept in the preference store, shown as a notice when one
// falls due while the game runs.
#include "platform/Notifications.h"
