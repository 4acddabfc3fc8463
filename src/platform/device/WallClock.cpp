/*
 * Gives the game its time from the system clock, or from a fixed start plus game seconds once
 * followGameTime() has set a source. seconds() and localTicks() both convert what now() returns,
 * then pass it through the engine's reader if one is set, and the reader's answer is what the
 * caller gets.
 */
#include "platform/device/WallClock.h"

#include <ctime>

#include "platform/core/Engine.h"

namespace engine {

namespace {
// That is 719162 days of 86400 seconds, at ten million ticks a second.
constexpr uint64_t kUnixEpochTicks = 621355968000000000ull;  // 1970-01-01 counted from 0001-01-01
}  // namespace

WallClock::TimePoint WallClock::now() {
    Engine* e = Engine::current();
    const WallClock* c = e ? &e->wallClock() : nullptr;
    if (!c || !c->gameSeconds_) return std::chrono::system_clock::now();
    const auto elapsed = std::chrono::duration<double>(c->gameSeconds_());
    // A start of 12:00:00 and 90.5 game seconds give 12:01:30.5.
    return c->start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
}

void WallClock::followGameTime(std::function<double()> gameSeconds, TimePoint start) {
    WallClock& c = Engine::active().wallClock();
    c.gameSeconds_ = std::move(gameSeconds);
    c.start_ = start;
}

bool WallClock::followsGameTime() { return bool(Engine::active().wallClock().gameSeconds_); }

int64_t WallClock::seconds() {
    const int64_t live = std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
    const WallClock& c = Engine::active().wallClock();
    return c.secondsReader_ ? c.secondsReader_(live) : live;
}

void WallClock::readSecondsThrough(std::function<int64_t(int64_t live)> reader) {
    Engine::active().wallClock().secondsReader_ = std::move(reader);
}

uint64_t WallClock::localTicks() {
    const TimePoint at = now();
    const std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    localtime_r(&t, &local);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count() / 100;
    // tm_gmtoff is in seconds east of UTC: two hours ahead adds 7200 * 10000000 ticks. The sum is
    // made signed, so offsets west of UTC subtract.
    const uint64_t live = kUnixEpochTicks + static_cast<uint64_t>(sinceEpoch + static_cast<int64_t>(local.tm_gmtoff) * 10000000);
    const WallClock& c = Engine::active().wallClock();
    return c.ticksReader_ ? c.ticksReader_(live) : live;
}

void WallClock::readTicksThrough(std::function<uint64_t(uint64_t live)> reader) {
    Engine::active().wallClock().ticksReader_ = std::move(reader);
}

}  // namespace engine
