#include "app/RunRecording.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "levels/PlayerInfo.h"
#include "platform/core/Engine.h"
#include "platform/replay/Recording.h"
#include "platform/ui/UiSystem.h"
#include "platform/storage/files.h"
#include "session/Settings.h"
#include "app/CommandLine.h"

namespace {

uint64_t frameNow() {
    engine::Engine* e = engine::Engine::current();
    return e ? e->frameCount() : 0;
}

}  // namespace

int RunRecording::open(RunOptions& o, std::unique_ptr<engine::Recording>& into) {
    if (o.record.empty() && o.replay.empty()) return -1;
    if (!o.record.empty() && !o.replay.empty()) {
        std::cerr << "--record and --replay cannot be used together\n";
        return 2;
    }
    auto active = std::make_unique<engine::Recording>();
    engine::Recording::Header h;
    if (!o.replay.empty()) {
        bool wrongVersion = false;
        if (std::string err = active->startReplay(o.replay, CommandLine::version(), h, wrongVersion); !err.empty()) {
            std::cerr << err << "\n";
            return 2;
        }
        o.seed = h.seed;
        o.scene = h.scene;
        o.level = h.level;
        o.autoplay = h.autoplay;
        o.autoplaySkill = h.skill;
        // The recorded settings are read from the recording itself: no file is written for them.
        o.settingsFile.clear();
        o.recordedSettings = h.settings;
    } else {
        h.game = CommandLine::version();
        h.seed = o.seed;
        h.scene = o.scene;
        h.level = o.level;
        h.autoplay = o.autoplay;
        h.skill = o.autoplaySkill;
        if (!o.settingsFile.empty()) {
            std::string why;
            const auto text = engine::Files::readAll(o.settingsFile, &why, Settings::kMaxFileBytes);
            if (!text) {
                std::cerr << "Bad settings file: " << why << "\n";
                return 2;
            }
            h.settings.assign(text->begin(), text->end());
        }
        if (std::string err = active->startRecording(o.record, h); !err.empty()) {
            std::cerr << err << "\n";
            return 2;
        }
    }
    into = std::move(active);
    return -1;
}

void RunRecording::attach(engine::Engine& e, std::unique_ptr<engine::Recording> recording) {
    if (!recording) return;
    e.setRecording(std::move(recording));
    PlayerInfo::tickClock = [] {
        engine::Recording* r = engine::Recording::current();
        const uint64_t live = PlayerInfo::SystemTickCount();
        return r ? r->tick(frameNow(), live) : live;
    };
}

bool RunRecording::frame(engine::Engine& e, float& dt) {
    engine::Recording* active = e.recording();
    if (!active) return true;
    if (active->replaying() && e.frameCount() >= active->recordedFrames()) return false;
    active->frame(e.frameCount(), dt, e.input(), engine::UiSystem::of(e).playArea());
    return true;
}

double RunRecording::close(engine::Engine& e, double wallSeconds) {
    engine::Recording* active = e.recording();
    if (!active) return wallSeconds;
    const double reported = active->replaying() ? active->recordedWallSeconds() : wallSeconds;
    active->finish(e.frameCount(), wallSeconds);
    PlayerInfo::tickClock = nullptr;
    e.setRecording(nullptr);
    return reported;
}
