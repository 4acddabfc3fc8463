/*
 * Gives the current date and time, either from the system clock or as a set start plus the seconds
 * a supplied game-time function reports.
 */
#include "platform/WallClock.h"

namespace engine {

WallClock::TimePoint WallClock::now() {
    if (!gameSeconds_) return std::chrono::system_clock::now();
    const auto elapsed = std::chrono::duration<double>(gameSeconds_());
    return start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
}

void WallClock::followGameTime(std::function<double()> gameSeconds, TimePoint start) {
    gameSeconds_ = std::move(gameSeconds);
    start_ = start;
}

void WallClock::useSystemClock() { gameSeconds_ = nullptr; }

}  // namespace engine
