/*
 * Copies the window's placement to and from the preferences: store writes five numbers, and
 * restore reads them back and hands them to the window in one call.
 */
#include "shell/WindowPlacement.h"

#include "levels/PlayerInfo.h"
#include "platform/storage/Prefs.h"
#include "platform/render/sdl/SdlWindow.h"

void WindowPlacement::restore(engine::SdlWindow& window) {
    engine::Prefs& p = engine::Prefs::current();
    const int width = p.getInt(PlayerInfo::WINDOW_WIDTH_KEY, 0), height = p.getInt(PlayerInfo::WINDOW_HEIGHT_KEY, 0);
    // Only the size tells whether anything was stored, with 0 standing for a missing value; a
    // position may well be 0 or negative and is not tested.
    if (width <= 0 || height <= 0) return;
    engine::SdlWindow::Placement where;
    where.x = p.getInt(PlayerInfo::WINDOW_X_KEY, 0);
    where.y = p.getInt(PlayerInfo::WINDOW_Y_KEY, 0);
    where.width = width;
    where.height = height;
    where.fullscreen = p.getInt(PlayerInfo::WINDOW_FULLSCREEN_KEY, 0) == 1;
    window.restore(where);
}

void WindowPlacement::store(const engine::SdlWindow& window) {
    // Without a working window the values stored earlier stay as they are.
    if (!window.ok()) return;
    const engine::SdlWindow::Placement where = window.placement();
    engine::Prefs& p = engine::Prefs::current();
    p.setInt(PlayerInfo::WINDOW_X_KEY, where.x);
    p.setInt(PlayerInfo::WINDOW_Y_KEY, where.y);
    p.setInt(PlayerInfo::WINDOW_WIDTH_KEY, where.width);
    p.setInt(PlayerInfo::WINDOW_HEIGHT_KEY, where.height);
    p.setInt(PlayerInfo::WINDOW_FULLSCREEN_KEY, where.fullscreen ? 1 : 0);
}
