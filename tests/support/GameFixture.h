#pragma once
// What the tests of every folder start from: the process's static fields as a new start of the
// program finds them, a fresh engine with the game's scenes, headless and seeded, a data folder of
// the test's own, and the real play scene with the ads manager when a test asks for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "flow/GameOver.h"
#include "levels/Data.h"
#include "levels/PlayerInfo.h"
#include "platform/audio/AudioDevice.h"
#include "platform/device/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/net/ads.h"
#include "platform/storage/Files.h"
#include "platform/device/Input.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"
#include "platform/device/share.h"
#include "platform/ui/ui.h"
#include "platform/net/video_ads.h"
#include "board/GlobalValues.h"
#include "scenes/Scenes.h"
#include "services/GameManager.h"
#include "session/Settings.h"
#include "session/TraverseScreenScript.h"
#include "FreshProcess.h"
#include "WakeWatch.h"

struct GameFixture : ::testing::Test {
    // A fresh engine brings fresh preferences, random sequence, settings, device and share sheet; the
    // game's static fields start as the program's do, and only what these tests want set differently
    // is set here.
    FreshProcess process;
    engine::Engine eng;
    engine::Prefs& prefs = eng.prefs();
    engine::AudioDevice& audio = eng.setAudio(std::make_unique<engine::AudioDevice>());
    std::filesystem::path dir;
    engine::Log::Capture logs;
    WakeWatch wakes;

    void SetUp() override {
        Settings& s = settings();
        s.adLoadLatency = 0.5f;
        s.adFillRate = 1;
        s.videoAdLoadLatency = 0.5f;
        s.videoAdFillRate = 1;
        dir = std::filesystem::temp_directory_path() /
              ("plumtangle-flow-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Files::setDataFolder(dir.string());
        prefs.setInt(PlayerInfo::TUTORIAL_KEY, 0);
        audio.setRecording(true);
        audio.setClock([this] { return eng.clock().time; });
        engine::Random::seed(7);
        PlayerInfo::Init();
        Data::maps = Data::DefaultRecords();
        GlobalValues::Maps = Data::maps;
        registerAllScenes(eng);
    }

    void TearDown() override { std::filesystem::remove_all(dir); }

    Settings& settings() { return eng.state<Settings>(); }

    // The ads manager as the menu makes it, then the play scene with `level`'s record adjusted.
    void startLevel(int level, float limit, int target, bool withAds = true) {
        Map& m = record(level);
        m.LimitTime = limit;
        m.TargetScore = target;
        GlobalValues::level = level;
        if (withAds) GameManager::createOncePerRun(eng, GameManager::buildTemplate(eng));
        eng.loadSceneNow("Play");
        step(1);
    }

    Map& record(int level) { return *(*GlobalValues::Maps)[size_t(level - 1)]; }

    // Input scripted before a step is seen by that frame and forgotten after it, as the runner does.
    void step(int frames = 1) {
        wakes.stepBegins();
        for (int i = 0; i < frames; ++i) {
            eng.frame(1.0f / 60);
            wakes.afterFrame(eng);
            eng.input().beginFrame();
        }
    }
    void stepSeconds(float s) { step(int(s * 60 + 0.5f)); }

    GameOver& flow() { return *eng.findBehaviour<GameOver>(); }
    engine::AdNetwork& ads() { return engine::AdNetwork::of(eng); }
    engine::VideoAdNetwork& video() { return engine::VideoAdNetwork::of(eng); }

    bool shown(const std::string& name) {
        engine::SceneObject* o = findAny(name);
        return o && o->activeInHierarchy();
    }
    engine::SceneObject* findAny(const std::string& name) {
        for (engine::SceneObject* o : eng.liveObjects())
            if (!o->isTemplate() && o->name() == name) return o;
        return nullptr;
    }
    // Presses the shown button of that name, as a player's click would.
    void click(const std::string& name) {
        for (engine::SceneObject* o : eng.liveObjects())
            if (!o->isTemplate() && o->name() == name && o->activeInHierarchy())
                if (auto* b = o->get<engine::UiButton>()) return b->click();
        ADD_FAILURE() << "no shown button " << name;
    }
    // Presses the shown button of that name inside the named panel.
    void clickIn(const std::string& panel, const std::string& button) {
        engine::SceneObject* p = findAny(panel);
        for (engine::SceneObject* o : eng.liveObjects())
            if (!o->isTemplate() && o->name() == button && o->activeInHierarchy() && p)
                for (engine::SceneObject* up = o->parent(); up; up = up->parent())
                    if (up == p)
                        if (auto* b = o->get<engine::UiButton>()) return b->click();
        ADD_FAILURE() << "no shown button " << button << " in " << panel;
    }
    size_t played(const std::string& clip) const {
        size_t n = 0;
        for (auto& p : audio.played())
            if (p.name == clip) ++n;
        return n;
    }
};
