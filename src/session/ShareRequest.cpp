/*
 * Passes the three collected texts to the platform's share sheet.
 */
#include "session/ShareRequest.h"

#include "platform/device/share.h"

void ShareRequest::Share() const { engine::ShareSheet::share(title, subject, text); }
