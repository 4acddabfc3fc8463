#pragma once
// The date and time of day as the game reads them (the spin wheel's wait, reminder times). Windowed play reads
// the system clock. A headless run reads a fixed moment plus its own game time instead, so that the same
// command line plays the same game whatever the day, the machine or its load. Each engine has its own
// (Engine::wallClock()); the static calls read and set the current engine's, and now() with no engine reads the
// system clock.
#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // The moment a headless run starts at: 1 June 2026, 12:00 UTC.
    static constexpr std::chrono::seconds kHeadlessStart{1'780'315'200};

    static TimePoint now();
    // From here on now() is `start` plus gameSeconds().
    static void followGameTime(std::function<double()> gameSeconds, TimePoint start = TimePoint(kHeadlessStart));
    static bool followsGameTime();

    // now() in whole seconds since 1970 (the reminders' clock), through the current engine's reader when
    // it has one: a recording sees every reading, and a replay answers each with the recorded one.
    static int64_t seconds();
    static void readSecondsThrough(std::function<int64_t(int64_t live)> reader);

    // now() as local date and time in 100 ns ticks since 1 January of year 1 (the moments stored
    // progress keeps), through the current engine's tick reader when it has one, as seconds() does.
    static uint64_t localTicks();
    static void readTicksThrough(std::function<uint64_t(uint64_t live)> reader);

private:
    std::function<double()> gameSeconds_;
    std::function<int64_t(int64_t)> secondsReader_;
    std::function<uint64_t(uint64_t)> ticksReader_;
    TimePoint start_;
};

}  // namespace engine
