// What a run has of the outside world belongs to its engine: an engine sees nothing another one left,
// whether the other came before it or runs beside it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/device/Device.h"
#include "platform/core/Engine.h"
#include "platform/render/Gui.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/device/ShareSheet.h"
#include "platform/device/WallClock.h"
#include "platform/storage/Prefs.h"
#include "platform/core/Behaviour.h"

using namespace engine;

namespace {

// Takes the numbers from the current engine's generator and moves it on, so two calls give the
// same list only if the generator was reseeded or belongs to a fresh engine.
std::vector<int> draws(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::range(0, 1'000'000));
    return out;
}

// Leaves a mark in every system of the current engine.
void markEverything() {
    Prefs::current().setInt("mark", 1);
    Device::openUrl("https://one.example/");
    Device::quit();
    ShareSheet::share("title", "subject", "text");
    Gui::drawOverlay({1, 0, 0, 1}, 0);
    WallClock::followGameTime([] { return 5.0; });
}

// Reads through the engine's own accessors, so it can check one that is not current. The quit
// request and the game clock are asked through static calls, so the tests check those apart, with
// the engine in question current.
void expectUnmarked(Engine& e) {
    EXPECT_FALSE(e.prefs().hasKey("mark"));
    EXPECT_TRUE(e.device().openedUrls.empty());
    EXPECT_TRUE(e.shareSheet().history.empty());
    EXPECT_TRUE(e.gui().sorted().empty());
    EXPECT_EQ(e.audio(), nullptr);
}

// Records what the static calls reach from inside its engine's frame and GUI pass.
struct Probe : Cloneable<Probe, Behaviour> {
    // Null and -1 are values a frame cannot leave behind: the draw is never negative, so a frame
    // that did not reach the probe shows up.
    Prefs* prefsSeen = nullptr;
    int drawn = -1;
    void onFrame() override {
        prefsSeen = &Prefs::current();
        drawn = Random::range(0, 1'000'000);
        Device::openUrl("https://probe.example/");
    }
    void onGui() override { Gui::drawOverlay({0, 0, 0, 1}, 3); }
};

}  // namespace

TEST(EngineSystems, AnEngineAfterAnotherStartsAfresh) {
    std::vector<int> firstDraws;
    {
        Engine first;
        first.setAudio(std::make_unique<AudioDevice>());
        firstDraws = draws(4);
        // Moves the generator well past the four recorded draws; one shared between engines would
        // go on from there instead of repeating them.
        draws(100);
        markEverything();
        // Shows that the marks took hold, without which the checks on the next engine would prove
        // nothing.
        ASSERT_TRUE(Device::quitRequested());
        ASSERT_TRUE(WallClock::followsGameTime());
    }
    Engine next;
    expectUnmarked(next);
    EXPECT_FALSE(Device::quitRequested());
    EXPECT_FALSE(WallClock::followsGameTime());
    EXPECT_EQ(AudioDevice::current(), nullptr);
    EXPECT_EQ(draws(4), firstDraws) << "an unseeded engine starts the same sequence, however far the last one went";
}

TEST(EngineSystems, EnginesSideBySideKeepTheirOwn) {
    Engine a;
    Engine b;
    Random::seed(11);
    const std::vector<int> reference = draws(6);

    // Draws taken in turns: each engine's sequence goes on where it left off.
    Engine::setCurrent(&a);
    // Both engines go back to the start of the sequence, since the reference draws have already
    // moved b's generator on.
    Random::seed(11);
    Engine::setCurrent(&b);
    Random::seed(11);
    std::vector<int> fromA, fromB;
    // With one shared generator the turns would split the sequence: a would get reference items 0,
    // 2, 4 and b items 1, 3, 5.
    for (int i = 0; i < 6; ++i) {
        Engine::setCurrent(&a);
        fromA.push_back(Random::range(0, 1'000'000));
        Engine::setCurrent(&b);
        fromB.push_back(Random::range(0, 1'000'000));
    }
    EXPECT_EQ(fromA, reference);
    EXPECT_EQ(fromB, reference);

    Engine::setCurrent(&a);
    markEverything();
    EXPECT_EQ(a.device().openedUrls, std::vector<std::string>{"https://one.example/"});
    ASSERT_EQ(a.shareSheet().history.size(), 1u);
    EXPECT_TRUE(a.prefs().hasKey("mark"));
    expectUnmarked(b);
    // The two static checks below ask the current engine, so b has to be it.
    Engine::setCurrent(&b);
    EXPECT_FALSE(Device::quitRequested());
    EXPECT_FALSE(WallClock::followsGameTime());
}

TEST(EngineSystems, AnEngineRunningAFrameActsOnItsOwnWhicheverIsCurrent) {
    Engine a;
    Probe& probe = a.create("probe").add<Probe>();
    Random::seed(5);
    const int expected = draws(1)[0];
    // Seeds again because working out the expected number used up the first draw, which the
    // probe's frame has to repeat.
    Random::seed(5);
    Engine b;  // current from here on
    a.frame(1.0f / 60);
    a.guiPass();
    EXPECT_EQ(Engine::current(), &b) << "and the current engine is put back";
    EXPECT_EQ(probe.prefsSeen, &a.prefs());
    EXPECT_EQ(probe.drawn, expected);
    EXPECT_EQ(a.device().openedUrls.size(), 1u);
    // Stops the test on an empty list, which the index below would overrun.
    ASSERT_EQ(a.gui().sorted().size(), 1u);
    EXPECT_EQ(a.gui().sorted()[0].depth, 3);
    expectUnmarked(b);
}

TEST(EngineSystems, TheInstalledStoreIsTheOneTheGameUses) {
    Engine e;
    e.prefs().setInt("before", 1);
    // The engine takes ownership of the store; the reference serves to compare addresses.
    MemoryPrefs& mine = e.setPrefs(std::make_unique<MemoryPrefs>());
    EXPECT_EQ(&Prefs::current(), &mine);
    EXPECT_FALSE(Prefs::current().hasKey("before"));
}

TEST(EngineSystemsDeathTest, AStaticCallWithNoEngineStopsLoudly) {
    ASSERT_EQ(Engine::current(), nullptr);
    // Each death statement runs in a child process, so the stop ends that child and the test goes
    // on to match its error output.
    EXPECT_DEATH(Random::range(0, 10), "no engine running");
    EXPECT_DEATH(Prefs::current(), "no engine running");
    EXPECT_DEATH(Time::deltaTime(), "no engine running");
}
