// Reduced motion: the board's effects, the panels and the decorations hold still (fading where they
// came and went by moving), while every rule of play keeps its timing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/GameFixture.h"
#include "../support/PlayHarness.h"
#include "board/Fruit.h"
#include "play/AutoplaySkill.h"
#include "play/Autoplayer.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/UiRect.h"
#include "session/ReducedMotion.h"
#include "shell/rotation.h"

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kEffects = {"popup-5", "popup+10", "popup+20", "stareffect", "bonus1",
                                        "bonus2",  "thaweffect", "mark"};

struct Pose {
    engine::Vec3 position, scale;
    float turn = 0;
    bool operator==(const Pose& o) const {
        return position.x == o.position.x && position.y == o.position.y && scale.x == o.scale.x &&
               scale.y == o.scale.y && turn == o.turn;
    }
};

struct EffectWatch {
    int effects = 0;  // effect objects seen for at least three frames
    int moved = 0;    // of them, those whose pose changed after it was first put in place
    int faded = 0;    // of them, those whose picture's opacity changed
};

// The built-in player plays level 1 for 40 s; every frame each board effect's pose and opacity is
// compared with its pose in its second frame (its first frame's pose is the template's own spot).
EffectWatch watchEffects(bool reduced) {
    PlayHarness h(1, 9, true, [reduced](engine::Engine& e) {
        e.prefs().setInt(PlayerInfo::REDUCED_MOTION_KEY, reduced ? 1 : 0);
    });
    Autoplayer::install(h.eng).setSkill(AutoplaySkill::expert(), 9);
    struct Seen {
        int frames = 0;
        Pose rest;
        float alpha = -1;
        bool moved = false, faded = false;
    };
    std::map<engine::SceneObject*, Seen> live;
    EffectWatch w;
    auto retire = [&w](const Seen& s) {
        if (s.frames < 3) return;
        ++w.effects;
        w.moved += s.moved;
        w.faded += s.faded;
    };
    for (int f = 0; f < 60 * 40; ++f) {
        h.step();
        std::map<engine::SceneObject*, Seen> now;
        for (engine::SceneObject* o : h.eng.liveObjects()) {
            if (o->isTemplate() || !kEffects.count(o->name()) || !o->activeInHierarchy()) continue;
            Seen s = live.count(o) ? live[o] : Seen{};
            const Pose p{o->localPosition, o->localScale, o->localRotation};
            const auto* sd = o->get<engine::SpriteDisplay>();
            const float a = sd ? sd->color.a : 1;
            if (++s.frames == 2) {
                s.rest = p;
                s.alpha = a;
            } else if (s.frames > 2) {
                s.moved = s.moved || !(p == s.rest);
                s.faded = s.faded || a != s.alpha;
            }
            now[o] = s;
        }
        for (auto& [o, s] : live)
            if (!now.count(o)) retire(s);
        live = std::move(now);
    }
    for (auto& [o, s] : live) retire(s);
    return w;
}

}  // namespace

TEST(ReducedMotion, BoardEffectsStandStillAndFadeOnlyWithTheSwitchOn) {
    const EffectWatch moving = watchEffects(false);
    ASSERT_GT(moving.effects, 20) << "the player's chains bring popups, stars and power marks";
    EXPECT_GT(moving.moved, moving.effects / 2) << "popups fly, stars burst, marks pulse";

    const EffectWatch still = watchEffects(true);
    ASSERT_GT(still.effects, 20);
    EXPECT_EQ(still.moved, 0) << "not one effect moved, grew or turned";
    EXPECT_GT(still.faded, still.effects / 2) << "they come and go by fading";
}

// Every frame of a seeded autoplayed level: the score, the clock, the tiles on the board and those
// clearing are the same with reduced motion on and off.
TEST(ReducedMotion, TheRulesKeepEveryTimingFrameByFrame) {
    using Frame = std::tuple<int, float, size_t, int>;
    auto trace = [](bool reduced) {
        PlayHarness h(1, 11, true, [reduced](engine::Engine& e) {
            e.prefs().setInt(PlayerInfo::REDUCED_MOTION_KEY, reduced ? 1 : 0);
        });
        Autoplayer::install(h.eng).setSkill(AutoplaySkill::casual(), 11);
        std::vector<Frame> frames;
        for (int f = 0; f < 60 * 30; ++f) {
            h.step();
            int clearing = 0;
            for (const engine::ObjectRef& t : GlobalValues::FruitMap)
                if (const Fruit* fr = Fruit::of(t); fr && fr->isDestroy) ++clearing;
            frames.emplace_back(GlobalValues::Score, GlobalValues::Countdown, GlobalValues::FruitMap.size(), clearing);
        }
        return frames;
    };
    const std::vector<Frame> moving = trace(false), still = trace(true);
    ASSERT_GT(std::get<0>(moving.back()), 0);
    ASSERT_EQ(moving.size(), still.size());
    for (size_t i = 0; i < moving.size(); ++i) ASSERT_EQ(moving[i], still[i]) << "frame " << i;
}

// The whole game from its first scene, menu and result panels included, through the settings file:
// the same report either way.
TEST(ReducedMotion, ASeededRunThroughTheMenuReportsTheSameEitherWay) {
    const fs::path dir = fs::temp_directory_path() / ("plumtangle-motion-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "still.toml") << "reducedMotion = true\n";
    auto run = [&](const std::string& name, const std::string& extra) {
        fs::create_directories(dir / name);
        const fs::path report = dir / (name + ".json");
        const std::string cmd = std::string(PLUMTANGLE_BINARY) + " --headless --seed 5 --data-dir " + (dir / name).string() +
                                " --autoplay --seconds 900 --report " + report.string() + extra + " >/dev/null 2>&1";
        const int st = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
        std::ifstream in(report);
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object()) j.erase("wall_seconds");
        return j;
    };
    const nlohmann::json moving = run("moving", ""), still = run("still", " --settings " + (dir / "still.toml").string());
    ASSERT_TRUE(moving.is_object() && moving.contains("plays") && !moving["plays"].empty()) << moving;
    EXPECT_EQ(moving, still);
    fs::remove_all(dir);
}

namespace {

struct ReducedMotionMenu : GameFixture {
    engine::UiImage* face(const std::string& button) { return findAny(button)->get<engine::UiImage>(); }
    void openSoundSettings() {
        eng.loadSceneNow("welcome");
        stepSeconds(4);
        click("VolumeButton");
        step();
        ASSERT_TRUE(shown("SoundSettings"));
    }
};

}  // namespace

// The switch in the sound settings dialog: kept in the preferences, and once used it outranks the
// settings file's default (the browser's wish).
TEST_F(ReducedMotionMenu, TheSoundSettingsSwitchIsKeptAndOutranksTheDefault) {
    openSoundSettings();
    EXPECT_FALSE(ReducedMotion::on(eng));
    EXPECT_EQ(face("MotionOffButton")->image, "button_wide_green");
    EXPECT_EQ(face("MotionOnButton")->image, "button_wide");
    EXPECT_FALSE(prefs.hasKey(PlayerInfo::REDUCED_MOTION_KEY));

    click("MotionOnButton");
    step();
    EXPECT_TRUE(ReducedMotion::on(eng));
    EXPECT_EQ(prefs.getInt(PlayerInfo::REDUCED_MOTION_KEY, -1), 1);
    EXPECT_EQ(face("MotionOnButton")->image, "button_wide_green");
    EXPECT_EQ(face("MotionOffButton")->image, "button_wide");

    settings().reducedMotion = true;  // the device asks for it, but the player said otherwise
    click("MotionOffButton");
    step();
    EXPECT_EQ(prefs.getInt(PlayerInfo::REDUCED_MOTION_KEY, -1), 0);
    EXPECT_FALSE(ReducedMotion::on(eng));

    prefs.deleteKey(PlayerInfo::REDUCED_MOTION_KEY);
    EXPECT_TRUE(ReducedMotion::on(eng)) << "until the player has chosen, the default decides";
}

// Panels fade up without growing, and the menu's turning decorations stand still.
TEST_F(ReducedMotionMenu, PanelsOnlyFadeAndDecorationsStandStill) {
    prefs.setInt(PlayerInfo::REDUCED_MOTION_KEY, 1);
    eng.loadSceneNow("welcome");
    stepSeconds(4);
    std::vector<std::pair<engine::SceneObject*, float>> decos;
    for (engine::SceneObject* o : eng.liveObjects())
        if (!o->isTemplate() && o->get<rotation>()) decos.push_back({o, o->localRotation});
    ASSERT_FALSE(decos.empty());
    click("HelpButton");
    engine::SceneObject* panel = findAny("TutorialPanel");
    float last = -1;
    for (int i = 0; i < 15; ++i) {
        step();
        EXPECT_FLOAT_EQ(panel->findChild("TutorialPanelPanel")->localScale.x, 1);
        const float a = panel->get<engine::UiRect>()->alpha;
        EXPECT_GE(a, last);
        last = a;
    }
    EXPECT_FLOAT_EQ(last, 1);
    stepSeconds(3);
    for (auto& [o, turn] : decos) EXPECT_FLOAT_EQ(o->localRotation, turn);
}

// The win panel's stars drop in from large, or with reduced motion fade in at their size.
TEST_F(ReducedMotionMenu, WinStarsFadeInAtTheirSizeWithReducedMotion) {
    for (const bool reduced : {false, true}) {
        prefs.setInt(PlayerInfo::REDUCED_MOTION_KEY, reduced ? 1 : 0);
        settings().videoAdFillRate = 0;
        startLevel(5, 2, 1000);
        GlobalValues::Score = 1120;
        stepSeconds(2.05f);
        engine::SceneObject* star = findAny("Star1");
        ASSERT_NE(star, nullptr);
        for (int i = 0; i < 60 && !star->activeSelf(); ++i) step();
        ASSERT_TRUE(star->activeSelf());
        float biggest = 0, faintest = 1;
        for (int i = 0; i < 20; ++i) {
            biggest = std::max(biggest, star->localScale.x);
            faintest = std::min(faintest, star->get<engine::UiImage>()->color.a);
            step();
        }
        EXPECT_FLOAT_EQ(star->localScale.x, 1);
        EXPECT_FLOAT_EQ(star->get<engine::UiImage>()->color.a, 1);
        if (reduced) {
            EXPECT_FLOAT_EQ(biggest, 1) << "it does not grow or shrink";
            EXPECT_LT(faintest, 0.5f) << "it fades in";
        } else {
            EXPECT_GT(biggest, 1.3f);
            EXPECT_FLOAT_EQ(faintest, 1);
        }
    }
}

// Reaching the target dims the screen for 2 s under a notice. The dim comes and goes at once and the
// notice pops in, or with reduced motion both fade, while the dim is up for just as long either way.
TEST_F(ReducedMotionMenu, TheTargetNoticeAndItsDimFadeWithReducedMotion) {
    struct Seen {
        int dimFrames = 0;
        float biggestJump = 0, darkest = 0, faintestNotice = 1, noticeScaleLow = 1, noticeScaleHigh = 1;
    };
    auto watch = [&](bool reduced) {
        prefs.setInt(PlayerInfo::REDUCED_MOTION_KEY, reduced ? 1 : 0);
        startLevel(1, 60, 1000);
        step(2);
        engine::SceneObject* dim = flow().blurImage.get();
        engine::SceneObject* fade = findAny("BlurFade");
        engine::SceneObject* notice = findAny("TargetNotice");
        EXPECT_TRUE(dim && fade && notice);
        if (!dim || !fade || !notice) return Seen{};
        auto darkness = [&] {
            return (dim->activeSelf() ? dim->get<engine::UiRect>()->alpha : 0.f) + fade->get<engine::UiRect>()->alpha;
        };
        Seen s;
        float last = darkness();
        GlobalValues::Score = GlobalValues::TargetScore;
        for (int i = 0; i < 60 * 3; ++i) {
            step();
            const float d = darkness();
            s.biggestJump = std::max(s.biggestJump, std::abs(d - last));
            s.darkest = std::max(s.darkest, d);
            last = d;
            s.dimFrames += dim->activeSelf();
            if (notice->activeSelf()) {
                s.faintestNotice = std::min(s.faintestNotice, notice->get<engine::UiRect>()->alpha);
                s.noticeScaleLow = std::min(s.noticeScaleLow, notice->localScale.x);
                s.noticeScaleHigh = std::max(s.noticeScaleHigh, notice->localScale.x);
            }
        }
        EXPECT_FLOAT_EQ(last, 0) << "the dim has gone again";
        return s;
    };
    const Seen moving = watch(false), still = watch(true);
    EXPECT_GT(moving.dimFrames, 100);
    EXPECT_EQ(still.dimFrames, moving.dimFrames) << "the dim is up for as long";
    EXPECT_FLOAT_EQ(moving.biggestJump, 1) << "without reduced motion it comes at once";
    EXPECT_FLOAT_EQ(still.darkest, 1);
    EXPECT_LE(still.biggestJump, 0.1f) << "with it, a fade of a fifth of a second";
    EXPECT_LT(moving.noticeScaleLow, 0.6f);
    EXPECT_FLOAT_EQ(still.noticeScaleLow, 1);
    EXPECT_FLOAT_EQ(still.noticeScaleHigh, 1);
    EXPECT_LT(still.faintestNotice, 0.2f) << "the notice fades in";
}
