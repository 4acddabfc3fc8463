#include "platform/device/WallClock.h"

#include "platform/core/Engine.h"

namespace engine {

WallClock::TimePoint WallClock::now() {
    Engine* e = Engine::current();
    const WallClock* c = e ? &e->wallClock() : nullptr;
    if (!c || !c->gameSeconds_) return std::chrono::system_clock::now();
    const auto elapsed = std::chrono::duration<double>(c->gameSeconds_());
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

}  // namespace engine
