#include "scenes/PlayFlowUi.h"

#include <functional>
#include <string>

#include "flow/GameOver.h"
#include "flow/GameOverUI.h"
#include "flow/TimeLeftText.h"
#include "flow/WinUI.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "platform/audio/sound.h"
#include "platform/render/sprites.h"
#include "platform/ui/ui.h"
#include "flow/PauseScrips.h"
#include "flow/touchSceen.h"
#include "ui/Palette.h"
#include "ui/UiTextStyle.h"
#include "scenes/TutorialPanel.h"
#include "shell/DimFade.h"
#include "shell/PanelMotion.h"
#include "session/ReducedMotion.h"

using namespace engine;

namespace {

using namespace palette;

struct Builder {
    Engine& e;

    SceneObject& node(const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
        SceneObject& o = e.create(name, parent);
        o.add<UiRect>(anchor, pos, size);
        return o;
    }
    SceneObject& image(const std::string& name, SceneObject* parent, const std::string& img, Vec2 anchor, Vec2 pos,
                       Vec2 size, bool blocks = false) {
        SceneObject& o = node(name, parent, anchor, pos, size);
        o.add<UiImage>(img).raycastTarget = blocks;
        return o;
    }
    SceneObject& fullScreen(const std::string& name, SceneObject* parent, Color c, bool blocks) {
        SceneObject& o = e.create(name, parent);
        o.add<UiRect>().stretch();
        auto& im = o.add<UiImage>("", c);
        im.raycastTarget = blocks;
        return o;
    }
    UiText& text(const std::string& name, SceneObject* parent, const std::string& t, const UiTextStyle& style, Vec2 pos,
                 Vec2 box, Vec2 anchor = {0.5f, 0.5f}) {
        SceneObject& o = node(name, parent, anchor, pos, box);
        return style.addTo(o, t);
    }
    // A wide button with a caption, or a round one with an icon.
    SceneObject& button(const std::string& name, SceneObject* parent, const std::string& face, const std::string& label,
                        Vec2 pos, Vec2 size, std::function<void()> onClick) {
        SceneObject& b = node(name, parent, {0.5f, 0.5f}, pos, size);
        b.add<UiImage>(face);
        b.add<UiButton>(std::move(onClick));
        if (label.rfind("icon_", 0) == 0) {
            image("Icon", &b, label, {0.5f, 0.5f}, {0, -2}, size * 0.58f);
        } else {
            text("Label", &b, label, textstyle::kPlayButton.sized(size.y * textstyle::kButtonSizeOfHeight), {0, -4},
                 {size.x - 20, size.y - 10});
        }
        return b;
    }
    SceneObject& panel(const std::string& name, const std::string& title, Vec2 size, float y = 0) {
        SceneObject& root = e.create(name);
        root.add<UiRect>().stretch();
        fullScreen("Dim", &root, kDim, true);
        SceneObject& p = image("Panel", &root, "panel", {0.5f, 0.5f}, {0, y}, size, true);
        root.add<PanelMotion>().card = p.ref();
        const Vec2 ribbon{size.x * 0.86f, size.x * 0.215f};
        SceneObject& h = image("Header", &p, "panel_header", {0.5f, 0.0f}, {0, 10}, ribbon);
        // The title keeps to the ribbon's band, between its folds.
        text("Title", &h, title, textstyle::kPlayTitle, {0, ribbon.y * textstyle::kRibbonBandLift},
             {ribbon.x * textstyle::kRibbonBand, ribbon.y * textstyle::kRibbonBandHeight})
            .margin = 1;
        return root;
    }
    AudioSource& sound(SceneObject& on, const std::string& clip) { return on.add<AudioSource>(clip); }
};

// Pops a notice in, holds it and takes it away again (with reduced motion it fades in and out where it
// stands); it restarts whenever the notice is shown.
AnimationClip noticeClip(Engine& e, float length) {
    AnimationClip c("appear", length);
    for (AnimProperty p : {AnimProperty::ScaleX, AnimProperty::ScaleY})
        c.track(p).key(0, 0.4f).key(0.18f, 1.08f).key(0.3f, 1).key(length - 0.25f, 1).key(length, 0);
    return ReducedMotion::on(e) ? ReducedMotion::stillFading(std::move(c), 0.3f, AnimProperty::RectAlpha, 0.2f, 0.25f) : c;
}

GameOver& buildLevelFlow(Builder& b) {
    SceneObject& flow = b.e.create("GameOver");
    GameOver& go = flow.add<GameOver>();
    go.buttonAudioSource = &b.sound(flow, "click");
    go.inGameAudio = &b.sound(flow, "notice");
    go.timeAudio = &b.sound(flow, "clock_tick");
    SceneObject& lose = b.e.createTemplate("LoseSound");
    lose.add<AudioSource>("lose").playOnEnable = true;
    go.sound = lose.ref();
    return go;
}

// Time bar under the HUD, with its caption.
void buildTimeBar(Builder& b, GameOver& go) {
    SceneObject& bar = b.node("TimeBar", nullptr, {0.5f, 0.0f}, {0, 178}, {420, 46});
    go.timerLabelText = &b.text("Caption", &bar, "Level Time", textstyle::kPlayCaption, {0, -38}, {300, 36});
    go.timerLabelText->margin = 2;
    b.image("Frame", &bar, "timebar_frame", {0.5f, 0.5f}, {0, 0}, {420, 46});
    SceneObject& fill = b.image("Fill", &bar, "timebar_fill", {0.5f, 0.5f}, {0, 0}, {396, 28});
    auto& fillImage = *fill.get<UiImage>();
    fillImage.style.fillMethod = ImageStyle::FillMethod::Horizontal;
    fillImage.color = go.green;
    auto& clockText = b.text("TimeLeft", &bar, "", textstyle::kClock, {0, -1}, {396, 40});
    clockText.margin = 2;
    bar.add<TimeLeftText>().text = &clockText;
    auto& slider = bar.add<UiSlider>();
    slider.fillImage = &fillImage;
    go.timeBarSlider = &slider;
    go.timeSliderBar = &fillImage;
}

void buildOverlays(Builder& b, GameOver& go) {
    go.blurImage = b.fullScreen("Blur", nullptr, kDim, false).ref();
    SceneObject& fade = b.fullScreen("BlurFade", nullptr, kDim, false);
    fade.get<UiRect>()->alpha = 0;
    fade.add<DimFade>().dim = go.blurImage;
    go.blurImage->setActive(false);
    // Transparent, but it catches every press meant for the buttons beneath.
    go.interactionUI = b.fullScreen("InteractionUI", nullptr, kClear, true).ref();
    go.interactionUI->setActive(false);
}

void buildNotices(Builder& b, GameOver& go) {
    SceneObject& notice = b.image("TargetNotice", nullptr, "notice_box", {0.5f, 0.5f}, {0, -60}, {460, 172});
    // The message comes first: the flow writes into the first text it finds on the box. The box is
    // deep plum: cream and gold read on it.
    b.text("Message", &notice, "", textstyle::kNotice, {0, 22}, {420, 70});
    go.targetAchievedTextTopBar = &b.text("TopBar", &notice, "", textstyle::kNoticeHeading, {0, -42}, {400, 44});
    auto& pop = notice.add<ClipPlayer>();
    pop.addClip(noticeClip(b.e, 2.0f));
    pop.playOnStart = "appear";
    notice.setActive(false);
    go.targetAchievedTextBackground = notice.ref();

    SceneObject& extra = b.image("ExtraTimeNotice", nullptr, "notice_box", {0.5f, 0.5f}, {0, -60}, {460, 172});
    b.text("Message", &extra, "", textstyle::kNoticeSmall, {0, 0}, {400, 120});
    auto& hide = extra.add<ClipPlayer>();
    AnimationClip away("away", 0.4f);
    for (AnimProperty p : {AnimProperty::ScaleX, AnimProperty::ScaleY}) away.track(p).key(0, 1).key(0.12f, 1.1f).key(0.4f, 0);
    hide.addClip(ReducedMotion::on(b.e) ? ReducedMotion::stillFading(std::move(away), 0, AnimProperty::RectAlpha, 0, 0.4f)
                                        : away);
    extra.setActive(false);
    go.extraTimeTextBackground = extra.ref();
}

// The video offer, with its ten-second acceptance clock.
void buildVideoOffer(Builder& b, GameOver& go) {
    SceneObject& offer = b.image("VideoOffer", nullptr, "panel", {0.5f, 0.5f}, {0, -20}, {440, 510}, true);
    offer.add<PanelMotion>().card = offer.ref();
    // The icons are white glyphs: plum on the cream card.
    b.image("Video", &offer, "icon_video", {0.5f, 0.0f}, {0, 92}, {110, 110}).get<UiImage>()->color = kIconPlum;
    go.videoTimerText = &b.text("OfferText", &offer, "", textstyle::kPlayBody, {0, 0}, {380, 90});
    go.videoTimerText->object().get<UiRect>()->position = {0, 5};
    SceneObject& clock = b.image("Clock", &offer, "clock", {0.5f, 0.5f}, {-120, 118}, {96, 96});
    SceneObject& hand = b.image("Left", &clock, "disc", {0.5f, 0.5f}, {0, 0}, {70, 70});
    auto& handImage = *hand.get<UiImage>();
    handImage.color = kClockHand;
    handImage.style.fillMethod = ImageStyle::FillMethod::Radial360;
    handImage.style.fillOrigin = ImageStyle::RadialTop;
    go.adSliderImage = &handImage;
    go.watchVideoButton =
        b.button("WatchVideoButton", &offer, "button_wide_green", "Watch", {50, 118}, {220, 76}, [r = Ref<GameOver>(&go)] {
             if (r) r->showVideoButton();
         }).ref();
    auto& err = b.text("VideoError", &offer, "The video could not be shown.", textstyle::kError, {50, 118}, {260, 76});
    err.object().setActive(false);
    go.videoErrorText = &err;
    // The way to decline: it ends the offer as the lapse of its clock would.
    SceneObject& noThanks = b.node("NoThanksButton", &offer, {0.5f, 0.5f}, {0, 188}, {220, 44});
    noThanks.add<UiButton>([r = Ref<GameOver>(&go)] {
        if (r) r->noThanksButton();
    });
    b.text("Label", &noThanks, "No thanks", textstyle::kPlayLink, {0, 0}, {220, 44});
    go.noThanksButtonObject = noThanks.ref();
    offer.setActive(false);
    go.watchVideoButtonObject = offer.ref();
}

// Win panel: empty star frames, the stars that light up over them, the lines and its buttons.
WinUI& buildWinPanel(Builder& b, GameOver& go) {
    // The panels over a level stand low enough for their ribbons to clear the time bar.
    SceneObject& win = b.panel("WinUI", "Level Complete!", {470, 600}, 66);
    SceneObject* winPanel = win.findChild("Panel");
    WinUI& wu = win.add<WinUI>();
    b.sound(win, "click");
    wu.inGameAudio = &b.sound(*winPanel, "star");
    SceneObject& winSound = b.e.createTemplate("WinSound");
    winSound.add<AudioSource>("win").playOnEnable = true;
    wu.sound = winSound.ref();
    const float starX[3] = {-120, 0, 120}, starY[3] = {190, 168, 190}, starS[3] = {104, 128, 104};
    for (int k = 0; k < 3; ++k) {
        wu.emptyStars.push_back(b.image("EmptyStar" + std::to_string(k + 1), winPanel, "star_empty", {0.5f, 0.0f},
                                        {starX[k], starY[k]}, {starS[k], starS[k]})
                                    .ref());
        SceneObject& s = b.image("Star" + std::to_string(k + 1), winPanel, "star_full", {0.5f, 0.0f},
                                 {starX[k], starY[k]}, {starS[k], starS[k]});
        auto& twinkle = s.add<ClipPlayer>();
        AnimationClip in("light", 0.3f);
        for (AnimProperty p : {AnimProperty::ScaleX, AnimProperty::ScaleY}) in.track(p).key(0, 1.6f).key(0.3f, 1);
        twinkle.addClip(ReducedMotion::on(b.e) ? ReducedMotion::stillFading(std::move(in), 0.3f, AnimProperty::ImageAlpha, 0.3f, 0)
                                               : in);
        twinkle.playOnStart = "light";
        s.setActive(false);
        wu.stars.push_back(s.ref());
    }
    wu.scoreText = &b.text("Score", winPanel, "", textstyle::kScore, {0, 290}, {400, 44}, {0.5f, 0.0f});
    wu.targetText = &b.text("Target", winPanel, "", textstyle::kTarget, {0, 334}, {400, 40}, {0.5f, 0.0f});
    SceneObject& winButtons = b.node("WinButtons", winPanel, {0.5f, 1.0f}, {0, -145}, {440, 180});
    Ref<WinUI> wr(&wu);
    b.button("NextLevelButton", &winButtons, "button_wide_green", "Next Level", {0, -40}, {300, 84},
             [wr] { if (wr) wr->nextLevelGameButton(); });
    b.button("RestartButton", &winButtons, "button_round", "icon_restart", {-120, 50}, {76, 76},
             [wr] { if (wr) wr->restartGameButton(); });
    b.button("MenuButton", &winButtons, "button_round", "icon_home", {0, 50}, {76, 76},
             [wr] { if (wr) wr->mainMenuButton(); });
    b.button("ShareButton", &winButtons, "button_round", "icon_share", {120, 50}, {76, 76},
             [wr] { if (wr) wr->shareGameButton(); });
    winButtons.setActive(false);
    win.setActive(false);
    go.WinUI = win.ref();
    go.buttonsUI.push_back(winButtons.ref());
    return wu;
}

::GameOverUI& buildGameOverPanel(Builder& b, GameOver& go) {
    SceneObject& lost = b.panel("GameOverUI", "Time's Up!", {470, 580}, 60);
    SceneObject* lostPanel = lost.findChild("Panel");
    ::GameOverUI& gu = lost.add<::GameOverUI>();
    b.sound(lost, "click");
    b.image("Clock", lostPanel, "clock", {0.5f, 0.0f}, {0, 190}, {120, 120});
    gu.scoreText = &b.text("Score", lostPanel, "", textstyle::kScore, {0, 290}, {400, 44}, {0.5f, 0.0f});
    gu.targetText = &b.text("Target", lostPanel, "", textstyle::kTarget, {0, 334}, {400, 40}, {0.5f, 0.0f});
    SceneObject& lostButtons = b.node("GameOverButtons", lostPanel, {0.5f, 1.0f}, {0, -140}, {440, 170});
    Ref<::GameOverUI> gr(&gu);
    b.button("RestartButton", &lostButtons, "button_wide", "Try Again", {0, -36}, {300, 84},
             [gr] { if (gr) gr->restartGameButton(); });
    b.button("MenuButton", &lostButtons, "button_round", "icon_home", {-60, 52}, {76, 76},
             [gr] { if (gr) gr->mainMenuButton(); });
    b.button("ShareButton", &lostButtons, "button_round", "icon_share", {60, 52}, {76, 76},
             [gr] { if (gr) gr->shareGameButton(); });
    lostButtons.setActive(false);
    lost.setActive(false);
    go.GameOverUI = lost.ref();
    go.buttonsUI.push_back(lostButtons.ref());
    return gu;
}

// Rate prompt: "do you like it?" first, then the invitation to rate.
void buildRatePanel(Builder& b, GameOver& go) {
    // Over the win panel, below its ribbon.
    SceneObject& rate = b.panel("RateMeWindow", "Rate Us", {440, 420}, 80);
    SceneObject* ratePanel = rate.findChild("Panel");
    Ref<GameOver> gor(&go);
    SceneObject& like = b.node("LikeGame", ratePanel, {0.5f, 0.5f}, {0, 40}, {420, 300});
    b.text("Question", &like, "Do you like playing Plumtangle?", textstyle::kQuestion, {0, -40}, {380, 90});
    b.button("YesButton", &like, "button_wide_green", "Yes", {-95, 70}, {170, 72}, [gor] { if (gor) gor->likeGameYes(); });
    b.button("NoButton", &like, "button_wide_red", "No", {95, 70}, {170, 72}, [gor] { if (gor) gor->likeGameNo(); });
    SceneObject& rateNow = b.node("RateGame", ratePanel, {0.5f, 0.5f}, {0, 40}, {420, 300});
    go.rateGameText = &b.text("RateText", &rateNow, "", textstyle::kPlayBody, {0, -50}, {380, 100});
    b.button("RateButton", &rateNow, "button_wide_green", "Rate", {-95, 70}, {170, 72},
             [gor] { if (gor) gor->rateGameFun(); });
    // "Later" puts the question back on the first page and asks again some levels on.
    b.button("LaterButton", &rateNow, "button_wide", "Later", {95, 70}, {170, 72}, [gor] { if (gor) gor->likeGameNo(); });
    rateNow.setActive(false);
    rate.setActive(false);
    go.windowRateMeScreen = rate.ref();
    go.likeGame = like.ref();
    go.rateGame = rateNow.ref();
}

// Pause panel and the pause object on the board.
void buildPausePanel(Builder& b, GameOver& go, touchSceen* touch, WinUI& wu, ::GameOverUI& gu) {
    SceneObject& pause = b.panel("PauseUI", "Paused", {440, 560}, 46);
    SceneObject* pausePanel = pause.findChild("Panel");
    PauseScrips& ps = pause.add<PauseScrips>();
    b.sound(pause, "click");
    Ref<PauseScrips> pr(&ps);
    Ref<touchSceen> tr(touch);
    SceneObject& pauseButtons = b.node("PauseButtons", pausePanel, {0.5f, 0.5f}, {0, 20}, {420, 420});
    b.button("ResumeButton", &pauseButtons, "button_wide_green", "Resume", {0, -110}, {300, 80},
             [pr] { if (pr) pr->resumeGameButton(); });
    b.button("RestartButton", &pauseButtons, "button_wide", "Restart", {0, -20}, {300, 80},
             [pr] { if (pr) pr->restartGameButton(); });
    b.button("MainMenuButton", &pauseButtons, "button_wide", "Main Menu", {0, 70}, {300, 80},
             [pr] { if (pr) pr->mainMenuButton(); });
    b.button("MoreGamesButton", &pauseButtons, "button_round", "icon_more", {-70, 165}, {76, 76},
             [pr] { if (pr) pr->moreGamesButton(); });
    SceneObject& soundOn = b.button("SoundOnButton", &pauseButtons, "button_round", "icon_sound_on", {70, 165}, {76, 76},
                                    [tr] { if (tr) tr->SoundOnButton(); });
    SceneObject& soundOff = b.button("SoundOffButton", &pauseButtons, "button_round", "icon_sound_off", {70, 165},
                                     {76, 76}, [tr] { if (tr) tr->SoundOffButton(); });
    pause.setActive(false);
    go.pausePanel = pause.ref();
    if (touch) {
        ps.camComponent = touch;
        touch->PauseUI = pause.ref();
        touch->pauseButtonUi = pauseButtons.ref();
        touch->soundButton = {soundOn.ref(), soundOff.ref()};
        SceneObject& clickSound = b.e.create("PauseClick", &touch->object());
        touch->buttonClickAudio = &clickSound.add<AudioSource>("click");
        wu.camComponent = touch;
        gu.camComponent = touch;
    }
}

}  // namespace

void buildPlayFlowUi(Engine& engine) {
    Builder b{engine};
    touchSceen* touch = engine.findBehaviour<touchSceen>();
    GameOver& go = buildLevelFlow(b);
    buildTimeBar(b, go);
    buildOverlays(b, go);
    buildNotices(b, go);
    buildVideoOffer(b, go);
    WinUI& wu = buildWinPanel(b, go);
    ::GameOverUI& gu = buildGameOverPanel(b, go);
    buildRatePanel(b, go);
    buildPausePanel(b, go, touch, wu, gu);
    go.tutorialScreen = buildTutorialPanel(engine, nullptr).ref();
}
