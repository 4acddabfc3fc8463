// Presses that begin on a button or a panel over the board belong to it: they never start, extend or
// end a chain, whichever panel it is. A passing notice is no panel: the board plays on under it.
#include <string>

#include "../support/PlayHarness.h"
#include "../support/GameFixture.h"
#include "platform/render/MainCamera.h"
#include "flow/touchSceen.h"
#include "services/AdScreen.h"

namespace {

struct PressesOnPanels : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        startLevel(2, 120, 100000);
        stepSeconds(3);
        PlayHarness::paintBoard(7);
    }
    // Closes whatever advert is up, as its close button would, until none is left.
    void closeAdverts() {
        for (int i = 0; i < 4; ++i) {
            if (!video().onScreen().empty()) video().closeOnScreen();
            else if (ads().onScreen()) ads().closeOnScreen();
            step(2);
        }
    }
    engine::Vec2 screenOf(engine::ObjectRef tile) {
        const engine::Vec3 p = tile->position();
        return engine::MainCamera::current(eng)->worldToScreen({p.x, p.y});
    }
    engine::Vec2 centreOf(const std::string& name) {
        engine::SceneObject* o = findAny(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->get<engine::UiRect>()->screenRect().center() : engine::Vec2{};
    }
    // Three neighbours in the middle of the board, where every panel lies.
    std::vector<engine::ObjectRef> middleRow() {
        return {PlayHarness::at(2, 3), PlayHarness::at(3, 3), PlayHarness::at(4, 3)};
    }
    bool anySelected() {
        for (const auto& e : GlobalValues::FruitMap)
            if (Fruit* f = Fruit::of(e); f && (f->isSelected || f->isDestroy)) return true;
        return false;
    }
    // Presses at `from`, drags over the tiles, releases; says whether a chain ever showed.
    bool dragFrom(engine::Vec2 from, const std::vector<engine::ObjectRef>& tiles) {
        bool chained = false;
        eng.input().scriptDown(from);
        step();
        for (const auto& t : tiles) {
            eng.input().scriptMove(screenOf(t));
            step(2);
            chained = chained || !GlobalValues::FruitSelect.empty() || anySelected();
        }
        eng.input().scriptUp();
        step();
        return chained || anySelected();
    }
};

struct PanelCase {
    const char* name;
    std::function<void(PressesOnPanels&)> open;
    std::function<void(PressesOnPanels&)> close;
};

void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

struct EveryPanel : PressesOnPanels, ::testing::WithParamInterface<PanelCase> {};

void showObject(PressesOnPanels& t, const char* name, bool on) { t.findAny(name)->setActive(on); }

}  // namespace

TEST_F(PressesOnPanels, ResumeLeavesNothingOnTheBoard) {
    touchSceen* touch = eng.findBehaviour<touchSceen>();
    ASSERT_NE(touch, nullptr);
    for (int round = 0; round < 2; ++round) {  // the first pause switches the controller off, later ones do not
        SCOPED_TRACE(round);
        engine::SceneObject* p = eng.find("pause");
        eng.input().scriptDown(engine::MainCamera::current(eng)->worldToScreen({p->position().x, p->position().y}));
        step();
        eng.input().scriptUp();
        stepSeconds(1);
        closeAdverts();
        stepSeconds(1.2f);
        ASSERT_TRUE(shown("PauseButtons"));
        const engine::Vec2 resume = centreOf("ResumeButton");
        eng.input().scriptDown(resume);
        step();
        eng.input().scriptUp();
        stepSeconds(0.5f);
        ASSERT_FALSE(shown("PauseUI"));
        ASSERT_FALSE(GlobalValues::isPause);
        // The pointer stays where Resume was, then wanders over the board without a press.
        step(5);
        EXPECT_TRUE(GlobalValues::FruitSelect.empty());
        EXPECT_FALSE(anySelected());
        for (const auto& t : middleRow()) {
            eng.input().scriptMove(screenOf(t));
            step(3);
        }
        EXPECT_TRUE(GlobalValues::FruitSelect.empty());
        EXPECT_TRUE(GlobalValues::Lines.empty());
        EXPECT_FALSE(anySelected());
    }
    // The board still takes a press of its own.
    const int before = GlobalValues::Score;
    EXPECT_TRUE(dragFrom(screenOf(middleRow()[0]), middleRow()));
    step(2);
    EXPECT_GT(GlobalValues::Score, before);
}

TEST_P(EveryPanel, APressBeginningOnItMakesNoChain) {
    const PanelCase& c = GetParam();
    c.open(*this);
    step();
    const int before = GlobalValues::Score;
    const auto tiles = middleRow();
    EXPECT_FALSE(dragFrom(screenOf(tiles[0]), tiles));
    step(2);
    EXPECT_EQ(GlobalValues::Score, before);
    c.close(*this);
    step();
    // Without the panel the same drag clears the row.
    EXPECT_TRUE(dragFrom(screenOf(tiles[0]), tiles));
}

INSTANTIATE_TEST_SUITE_P(
    Panels, EveryPanel,
    ::testing::Values(
        PanelCase{"VideoOffer", [](auto& t) { showObject(t, "VideoOffer", true); },
                  [](auto& t) { showObject(t, "VideoOffer", false); }},
        PanelCase{"RatePrompt", [](auto& t) { showObject(t, "RateMeWindow", true); },
                  [](auto& t) { showObject(t, "RateMeWindow", false); }},
        PanelCase{"Tutorial", [](auto& t) { showObject(t, "TutorialPanel", true); },
                  [](auto& t) {
                      showObject(t, "TutorialPanel", false);
                      GlobalValues::isPause = false;
                  }},
        PanelCase{"Advert",
                  [](auto& t) {
                      GameManager::of(t.eng)->watchSkipableVideoAd();
                      t.step(2);
                      ASSERT_TRUE(t.shown(AdScreen::kScreenName));
                  },
                  [](auto& t) { t.closeAdverts(); }}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct NoticeCase {
    const char* name;
    std::function<void(PressesOnPanels&)> raise;  // brings the notice up the way play does
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

struct UnderANotice : PressesOnPanels, ::testing::WithParamInterface<NoticeCase> {};

}  // namespace

// While a notice shows and the clock runs, a drag on the board scores as it would without it.
TEST_P(UnderANotice, TheBoardPlaysOn) {
    GetParam().raise(*this);
    step();
    ASSERT_TRUE(shown("TargetNotice"));
    ASSERT_TRUE(shown("InteractionUI"));
    const float clock = GlobalValues::Countdown;
    const int before = GlobalValues::Score;
    const auto tiles = middleRow();
    EXPECT_TRUE(dragFrom(screenOf(tiles[0]), tiles));
    step(2);
    EXPECT_TRUE(shown("TargetNotice")) << "the drag was made under the notice";
    EXPECT_GE(GlobalValues::Score, before + 30);
    EXPECT_LT(GlobalValues::Countdown, clock - 0.1f) << "the clock runs on";
}

INSTANTIATE_TEST_SUITE_P(
    Notices, UnderANotice,
    ::testing::Values(NoticeCase{"TargetAchieved", [](auto&) { GlobalValues::Score = GlobalValues::TargetScore; }},
                      NoticeCase{"PrizeAtTheEnd",
                                 [](auto& t) {
                                     PlayerInfo::isRewardAvailable = 1;
                                     PlayerInfo::rewardValue = 5;
                                     GlobalValues::Countdown = 0.5f / 60;
                                     t.step();
                                     ASSERT_GT(GlobalValues::Countdown, 4);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });
