// The level list and the level map, driven through the pointer like a player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "levels/Data.h"
#include "levels/FileUtils.h"
#include "shell/MapInf.h"
#include "shell/selectMapMove.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/render/MainCamera.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/ScrollArea.h"
#include "platform/storage/Files.h"
#include "platform/device/Input.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/ui.h"
#include "board/GlobalValues.h"
#include "scenes/LevelListUi.h"
#include "scenes/MapScene.h"
#include "session/TraverseScreenScript.h"
#include "levels/PlayerInfo.h"
#include "../support/FreshProcess.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs the scenes in a real engine with scripted input and a private data folder. The scene
// callback writes to loaded, which tells a test whether the play scene was opened; fresh() does
// not clear it.
struct ScreenTest : ::testing::Test {
    FreshProcess process;
    fs::path dir;
    std::unique_ptr<Engine> eng;
    std::string loaded;

    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("plumtangle-screens-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The emptied folder is set before fresh() builds the engine, so progress saved by an
        // earlier run cannot show up.
        Files::setDataFolder(dir.string());
        TraverseScreenScript::isMusic = false;
        fresh();
    }
    void TearDown() override {
        // The engine goes first, so its teardown still finds the data folder.
        eng.reset();
        fs::remove_all(dir);
    }
    // Acts as a restart: the old engine is destroyed before the new one is built, so two never
    // exist together, and the data folder is kept. Scenes have to be registered again for each
    // engine.
    void fresh() {
        eng.reset();
        eng = std::make_unique<Engine>();
        eng->registerScene(2, {"welcome"}, [](Engine& e) {
            SceneObject& menu = e.create("Menu");
            menu.add<UiRect>().stretch();
            buildLevelList(e, menu);
        });
        eng->registerScene(3, {"Play", "play"}, [this](Engine& e) {
            loaded = "play";
            e.create("PlayMarker");
        });
        eng->registerScene(4, {"map"}, buildMapScene);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            eng->input().beginFrame();
            eng->frame(1.0f / 60);
        }
    }
    // Press and release fall in separate frames, each scripted between beginFrame() and frame().
    // The release has no position of its own and happens where the pointer was pressed.
    void tapScreen(Vec2 p) {
        eng->input().beginFrame();
        eng->input().scriptDown(p);
        eng->frame(1.0f / 60);
        eng->input().beginFrame();
        eng->input().scriptUp();
        eng->frame(1.0f / 60);
    }
    // Finds a button by its level number, in the list as well as on the map. Gives null if the
    // loaded scene has none for that level.
    SceneObject* button(int level) {
        for (MapInf* m : eng->findAll<MapInf>())
            if (m->Level == level) return &m->object();
        return nullptr;
    }
    // For objects laid out as UI; objects placed in the world go through onScreen() instead.
    Vec2 centre(SceneObject& o) {
        RectF r = o.get<UiRect>()->screenRect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    Vec2 onScreen(const char* name) {
        SceneObject* o = eng->find(name);
        EXPECT_NE(o, nullptr) << name;
        // EXPECT_NE does not stop the test, so a missing object falls back to the origin instead
        // of being dereferenced.
        Vec3 p = o ? o->position() : Vec3{};
        return MainCamera::current(*eng)->worldToScreen({p.x, p.y});
    }
};

}  // namespace

TEST_F(ScreenTest, FirstStartShows300ButtonsWithOnlyLevelOneOpen) {
    eng->loadSceneNow("welcome");
    step(2);
    ASSERT_EQ(eng->findAll<MapInf>().size(), 300u);
    SceneObject* one = button(1);
    SceneObject* two = button(2);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->get<UiImage>()->image, "level_open");
    EXPECT_EQ(one->get<MapInf>()->levelText->text, "1");
    EXPECT_EQ(one->name(), "LevelButton1");
    EXPECT_EQ(two->get<UiImage>()->image, "level_locked");
    EXPECT_EQ(two->get<MapInf>()->levelText->text, "2") << "locked buttons carry their number";
    // 60 rows of 76 + 26 reference units.
    EXPECT_FLOAT_EQ(eng->find("LevelScroll")->get<ScrollArea>()->contentSize.y, 300.f / 5 * 102);
}

TEST_F(ScreenTest, AWinShowsItsStarsAndOpensTheNextLevel) {
    eng->loadSceneNow("welcome");
    step(2);
    // Level 1 won with two stars and a score of 2100.
    ASSERT_TRUE(FileUtils::SaveProgress(Data::maps, 1, 2, 2100));
    // A new engine and a second load build the buttons again, so their looks must come from the
    // recorded win.
    fresh();
    eng->loadSceneNow("welcome");
    step(2);
    EXPECT_EQ(button(1)->get<UiImage>()->image, "level_star2");
    EXPECT_EQ(button(2)->get<UiImage>()->image, "level_open");
    EXPECT_EQ(button(2)->get<MapInf>()->levelText->text, "2");
    // One win opens one level and no more.
    EXPECT_EQ(button(3)->get<UiImage>()->image, "level_locked");
}

TEST_F(ScreenTest, PressingAnOpenButtonPlaysItsLevelAndALockedOneNothing) {
    eng->loadSceneNow("welcome");
    step(2);
    // The locked level is tapped first, because opening level 1 replaces the scene and its
    // buttons.
    tapScreen(centre(*button(2)));
    step(3);
    EXPECT_TRUE(loaded.empty()) << "a locked level does nothing";
    tapScreen(centre(*button(1)));
    step(3);
    EXPECT_EQ(loaded, "play");
    EXPECT_EQ(GlobalValues::level, 1);
    EXPECT_EQ(GlobalValues::Maps, Data::maps) << "the play state holds the list itself, not a copy";
}

TEST_F(ScreenTest, MouseWheelScrollsTheListWithinItsContent) {
    eng->loadSceneNow("welcome");
    step(2);
    auto* scroll = eng->find("LevelScroll")->get<ScrollArea>();
    const Vec2 at = centre(*eng->find("LevelScroll"));
    eng->input().beginFrame();
    // The pointer has to be over the list for the wheel to reach it. It stays there, so the loop
    // below scripts only the wheel.
    eng->input().scriptMove(at);
    eng->input().scriptWheel(-3);
    eng->frame(1.0f / 60);
    EXPECT_GT(scroll->offset(), 0);
    // 200 frames of 5 notches are meant to run far past the content, so the offset must stop
    // exactly at its maximum.
    for (int i = 0; i < 200; ++i) {
        eng->input().beginFrame();
        eng->input().scriptWheel(-5);
        eng->frame(1.0f / 60);
    }
    EXPECT_FLOAT_EQ(scroll->offset(), scroll->maxOffset());
}

TEST_F(ScreenTest, MapPagesWrapBothWaysAndIndicatorsFollow) {
    eng->loadSceneNow("map");
    step(2);
    auto* mover = eng->findBehaviour<selectMapMove>();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->group, 0);
    // ButtonReview goes one page back. From page 0 that wraps to 5, the last of the six pages, and
    // ButtonNext wraps from 5 to 0.
    tapScreen(onScreen("ButtonReview"));
    EXPECT_EQ(mover->group, 5);
    EXPECT_TRUE(mover->Group[5]->activeSelf());
    EXPECT_FALSE(mover->Group[0]->activeSelf());
    EXPECT_EQ(mover->stick[5]->image, "page_dot_on");
    EXPECT_EQ(mover->stick[0]->image, "page_dot_off");
    tapScreen(onScreen("ButtonNext"));
    EXPECT_EQ(mover->group, 0);
    tapScreen(onScreen("ButtonNext"));
    EXPECT_EQ(mover->group, 1);
    EXPECT_TRUE(mover->Group[1]->activeSelf());
}

TEST_F(ScreenTest, MapTapNeedsPressAndReleaseOnTheSameNameAndBackHasAHeldLook) {
    eng->loadSceneNow("map");
    step(2);
    auto* mover = eng->findBehaviour<selectMapMove>();
    // Press on level 1, release on "ButtonNext": neither acts.
    eng->input().beginFrame();
    eng->input().scriptDown(onScreen("xing1"));
    eng->frame(1.0f / 60);
    eng->input().beginFrame();
    eng->input().scriptMove(onScreen("ButtonNext"));
    eng->frame(1.0f / 60);
    eng->input().beginFrame();
    eng->input().scriptUp();
    eng->frame(1.0f / 60);
    // A scene change asked for by a tap shows up some frames later. Without these steps the check
    // on loaded could pass merely by being too early.
    step(3);
    EXPECT_EQ(mover->group, 0);
    EXPECT_TRUE(loaded.empty());

    // Holding on "back" shows the pressed look, also after sliding off; letting go hides it.
    eng->input().beginFrame();
    eng->input().scriptDown(onScreen("back"));
    eng->frame(1.0f / 60);
    EXPECT_TRUE(mover->BackButton[1]->activeSelf());
    eng->input().beginFrame();
    // A point away from the back button, with the pointer still held down.
    eng->input().scriptMove({270, 480});
    eng->frame(1.0f / 60);
    EXPECT_TRUE(mover->BackButton[1]->activeSelf());
    eng->input().beginFrame();
    eng->input().scriptUp();
    eng->frame(1.0f / 60);
    EXPECT_FALSE(mover->BackButton[1]->activeSelf());

    // This tap finds level 1 only if letting go away from the back button has left the map open.
    tapScreen(onScreen("xing1"));
    step(3);
    EXPECT_EQ(loaded, "play");
    EXPECT_EQ(GlobalValues::level, 1);
    EXPECT_EQ(GlobalValues::Maps, Data::maps);
}

TEST_F(ScreenTest, MapLockedLevelDoesNothingAndBackKeyGoesToTheMenu) {
    eng->loadSceneNow("map");
    step(2);
    tapScreen(onScreen("xing2"));
    step(3);
    EXPECT_TRUE(loaded.empty());
    eng->input().beginFrame();
    eng->input().scriptBack();
    eng->frame(1.0f / 60);
    step(3);
    EXPECT_EQ(eng->activeSceneName(), "welcome");
}

// With reduced motion the button dims and comes back where it stands instead.
TEST_F(ScreenTest, ALockedLevelShakesAndSaysNoInTheListAndOnTheMap) {
    AudioDevice& audio = eng->setAudio(std::make_unique<AudioDevice>());
    audio.setRecording(true);
    // SetUp() turns this off; the test needs it on because it counts the sounds played.
    TraverseScreenScript::isMusic = true;
    struct Screen {
        const char* scene;
        // A function and not a stored point, since the button can be located only after its scene
        // is loaded.
        std::function<Vec2()> where;
    };
    const Screen screens[] = {{"welcome", [&] { return centre(*button(7)); }}, {"map", [&] { return onScreen("xing7"); }}};
    // List buttons carry their opacity in UiRect, map buttons in the sprite's colour. An object
    // with neither counts as fully opaque.
    auto opacity = [](SceneObject& o) {
        if (auto* r = o.get<UiRect>()) return r->alpha;
        auto* sd = o.get<SpriteDisplay>();
        return sd ? sd->color.a : 1.f;
    };
    for (const bool reduced : {false, true}) {
        for (const Screen& s : screens) {
            // Set before the scene is loaded, so the buttons are built with the preference already
            // in place.
            eng->prefs().setInt(PlayerInfo::REDUCED_MOTION_KEY, reduced ? 1 : 0);
            eng->loadSceneNow(s.scene);
            step(2);
            // Drops whatever the scene played while loading, so the count below covers the tap
            // alone.
            audio.clearPlayed();
            SceneObject* locked = button(7);
            ASSERT_TRUE(locked && locked->get<MapInf>()->Locked) << s.scene;
            const float home = locked->localPosition.x, seen = opacity(*locked);
            tapScreen(s.where());
            float furthest = 0, faintest = seen;
            // Samples half a second frame by frame and keeps the extremes, since the end state
            // looks the same as the start.
            for (int i = 0; i < 30; ++i) {
                step();
                furthest = std::max(furthest, std::abs(locked->localPosition.x - home));
                faintest = std::min(faintest, opacity(*locked));
            }
            if (reduced) {
                EXPECT_EQ(furthest, 0) << s.scene << ": with reduced motion the button stands";
                // The button must lose more than 30 percent of its opacity at some point, so from
                // 1 it has to fall below 0.7.
                EXPECT_LT(faintest, seen * 0.7f) << s.scene << ": and dims";
            } else {
                EXPECT_GT(furthest, 0) << s.scene << ": the button shakes";
                EXPECT_EQ(faintest, seen) << s.scene;
            }
            EXPECT_FLOAT_EQ(locked->localPosition.x, home) << s.scene << ": and comes back to its place";
            EXPECT_FLOAT_EQ(opacity(*locked), seen) << s.scene;
            // Exactly one sound per tap; a repeat during the shake would fail here.
            ASSERT_EQ(audio.played().size(), 1u) << s.scene;
            EXPECT_EQ(audio.played()[0].name, "locked");
            EXPECT_TRUE(loaded.empty()) << s.scene;
        }
    }
}

TEST_F(ScreenTest, ASidewaysSwipeTurnsTheMapPages) {
    eng->loadSceneNow("map");
    step(2);
    auto* mover = eng->findBehaviour<selectMapMove>();
    auto drag = [&](Vec2 from, Vec2 to) {
        eng->input().beginFrame();
        eng->input().scriptDown(from);
        eng->frame(1.0f / 60);
        // Six equal moves, one per frame, make it a drag and not a jump: from x 100 to 400 the
        // pointer goes 50 at a time.
        for (int i = 1; i <= 6; ++i) {
            eng->input().beginFrame();
            eng->input().scriptMove(from + (to - from) * (i / 6.0f));
            eng->frame(1.0f / 60);
        }
        eng->input().beginFrame();
        eng->input().scriptUp();
        eng->frame(1.0f / 60);
        step(3);
    };
    const Vec2 one = onScreen("xing1");
    // Starts on level 1 on purpose, so the swipe also has to cancel the tap that a press there
    // could become.
    drag(one, one - Vec2{200, 10});  // to the left: the next page, and no tap on level 1
    EXPECT_EQ(mover->group, 1);
    EXPECT_TRUE(loaded.empty());
    drag({100, 500}, {400, 520});
    EXPECT_EQ(mover->group, 0);
    drag({100, 500}, {400, 520});
    EXPECT_EQ(mover->group, 5) << "wraps like the page buttons";
    // 20 across against 400 down.
    drag({270, 300}, {290, 700});  // mostly downwards: not a page turn
    EXPECT_EQ(mover->group, 5);
}

TEST_F(ScreenTest, AMapPageFollowsTheDragAndSettles) {
    eng->loadSceneNow("map");
    step(2);
    auto* mover = eng->findBehaviour<selectMapMove>();
    // A page at rest has a local x of 0, so this value is its distance from its place, negative to
    // the left.
    auto page = [&](int g) { return mover->Group[size_t(g)].get(); };
    auto press = [&](Vec2 at) {
        eng->input().beginFrame();
        eng->input().scriptDown(at);
        eng->frame(1.0f / 60);
    };
    auto moveTo = [&](Vec2 at) {
        eng->input().beginFrame();
        eng->input().scriptMove(at);
        eng->frame(1.0f / 60);
    };
    auto release = [&] {
        eng->input().beginFrame();
        eng->input().scriptUp();
        eng->frame(1.0f / 60);
    };
    // Settles into place within the slide's time, never overshooting; returns where it started.
    auto settles = [&](int g) {
        // Read before any further frame, so call this right after the release or tap that starts
        // the slide.
        const float start = page(g)->localPosition.x;
        float last = std::abs(start);
        // 18 frames of 1/60 second are 0.3 seconds. In each, the distance may not grow beyond
        // rounding, and the product with the start may not turn negative, which would mean the
        // page had crossed its place.
        for (int i = 0; i < 18; ++i) {
            step();
            EXPECT_LE(std::abs(page(g)->localPosition.x), last + 1e-4f);
            EXPECT_GE(page(g)->localPosition.x * start, 0) << "from one side only";
            last = std::abs(page(g)->localPosition.x);
        }
        EXPECT_FLOAT_EQ(page(g)->localPosition.x, 0);
        return start;
    };

    press({400, 500});
    // 70 to the left: enough to move the page, too little to turn it.
    moveTo({330, 505});
    EXPECT_LT(page(0)->localPosition.x, -0.5f) << "the page goes with the finger";
    // The button's number, laid out as UI, goes with its button.
    SceneObject* one = button(1);
    SceneObject* number = one->findChild("Number");
    moveTo({330, 505});  // laid out anew with the page where it is
    const float numberCentre = number->get<UiRect>()->screenRect().center().x;
    EXPECT_NEAR(numberCentre, onScreen("xing1").x, 2.f);
    release();
    EXPECT_EQ(mover->group, 0) << "too short to turn";
    EXPECT_LT(settles(0), 0) << "it springs back";

    press({450, 500});
    // Six moves take the pointer from 450 to 150, a drag of 300 that does turn the page.
    for (float x = 400; x >= 150; x -= 50) moveTo({x, 505});
    release();
    ASSERT_EQ(mover->group, 1);
    // The old page is switched off at once; only the new one slides.
    EXPECT_FALSE(page(0)->activeSelf());
    EXPECT_GT(settles(1), 0) << "the next page comes in from the right";

    tapScreen(onScreen("ButtonReview"));
    ASSERT_EQ(mover->group, 0);
    // The sign of the start gives the side: going back enters from the left, going on from the
    // right.
    EXPECT_LT(settles(0), 0) << "the page before comes in from the left";
}
