/*
 * Builds the UI that lies over a level: time bar, dimming layers, notices, video offer, and the
 * win, lost, rate, pause and tutorial panels. GameOver is the hub and is created first; each
 * builder then makes its objects, hides what starts closed and stores refs or pointers in
 * GameOver's fields. Button handlers hold a Ref to their behaviour and test it on the click, so a
 * press does nothing once the target is gone. The pause panel follows the win and lost panels
 * because it also hands their behaviours the touchSceen, which must already be in the scene to be
 * found.
 */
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
#include "scenes/UiBuilder.h"
#include "scenes/TutorialPanel.h"
#include "shell/DimFade.h"
#include "shell/PanelMotion.h"
#include "session/ReducedMotion.h"

using namespace engine;

namespace {

using namespace palette;

// Pops a notice in, holds it and takes it away again (with reduced motion it fades in and out where it
// stands); it restarts whenever the notice is shown.
AnimationClip noticeClip(Engine& e, float length) {
    AnimationClip c("appear", length);
    // The scale overshoots to 1.08, settles at 1 by 0.3, holds until 0.25 before the end and drops
    // to 0. With a length of 2 the hold runs from 0.3 to 1.75. The length must be above 0.55, or
    // the keys would no longer be in time order.
    for (AnimProperty p : {AnimProperty::ScaleX, AnimProperty::ScaleY})
        c.track(p).key(0, 0.4f).key(0.18f, 1.08f).key(0.3f, 1).key(length - 0.25f, 1).key(length, 0);
    // The setting is read once, while the UI is being built. The 0.3 is a time at which the scale
    // is 1, so the still notice stands at full size.
    return ReducedMotion::on(e) ? ReducedMotion::stillFading(std::move(c), 0.3f, AnimProperty::RectAlpha, 0.2f, 0.25f) : c;
}

GameOver& buildLevelFlow(UiBuilder& ui) {
    SceneObject& flow = ui.engine().create("GameOver");
    GameOver& go = flow.add<GameOver>();
    go.buttonAudioSource = &flow.add<AudioSource>("click");
    go.inGameAudio = &flow.add<AudioSource>("notice");
    go.timeAudio = &flow.add<AudioSource>("clock_tick");
    // A template whose source plays on enable: a copy sounds by itself as soon as it is active, so
    // the flow needs no more than this ref.
    SceneObject& lose = ui.engine().createTemplate("LoseSound");
    lose.add<AudioSource>("lose").playOnEnable = true;
    go.sound = lose.ref();
    return go;
}

// Time bar under the HUD, with its caption.
void buildTimeBar(UiBuilder& ui, GameOver& go) {
    SceneObject& bar = ui.area(nullptr, "TimeBar", {0.5f, 0.0f}, {0, 178}, {420, 46});
    go.timerLabelText = &ui.label(&bar, "Caption", "Level Time", textstyle::kPlayCaption, {0.5f, 0.5f}, {0, -38},
                                  {300, 36});
    go.timerLabelText->margin = 2;
    ui.image(&bar, "Frame", "timebar_frame", {0.5f, 0.5f}, {0, 0}, {420, 46});
    // Inside the frame of 420 by 46 the fill leaves 12 units free at each end and 9 above and
    // below.
    SceneObject& fill = ui.image(&bar, "Fill", "timebar_fill", {0.5f, 0.5f}, {0, 0}, {396, 28});
    auto& fillImage = *fill.get<UiImage>();
    fillImage.style.fillMethod = ImageStyle::FillMethod::Horizontal;
    // The first colour is taken from GameOver's own field, so the bar and the flow agree on what
    // green is.
    fillImage.color = go.green;
    auto& clockText = ui.label(&bar, "TimeLeft", "", textstyle::kClock, {0.5f, 0.5f}, {0, -1}, {396, 40});
    clockText.margin = 2;
    bar.add<TimeLeftText>().text = &clockText;
    auto& slider = bar.add<UiSlider>();
    // Slider and GameOver share this one image: the flow gets the slider and, apart from it, the
    // image itself, so both act on the same bar.
    slider.fillImage = &fillImage;
    go.timeBarSlider = &slider;
    go.timeSliderBar = &fillImage;
}

void buildOverlays(UiBuilder& ui, GameOver& go) {
    // Two layers have the same dim colour. Blur is the one the flow holds, and it starts inactive;
    // BlurFade starts active but with alpha 0, so neither darkens the level at first. Both let
    // presses through, unlike InteractionUI below.
    go.blurImage = ui.fill(nullptr, "Blur", "", kDim, false).ref();
    SceneObject& fade = ui.fill(nullptr, "BlurFade", "", kDim, false);
    fade.get<UiRect>()->alpha = 0;
    // Needs the ref stored above, so Blur has to be made before this layer.
    fade.add<DimFade>().dim = go.blurImage;
    go.blurImage->setActive(false);
    // Transparent, but it catches every press meant for the buttons beneath.
    go.interactionUI = ui.fill(nullptr, "InteractionUI", "", kClear, true).ref();
    go.interactionUI->setActive(false);
}

void buildNotices(UiBuilder& ui, GameOver& go) {
    SceneObject& notice = ui.image(nullptr, "TargetNotice", "notice_box", {0.5f, 0.5f}, {0, -60}, {460, 172});
    // The message comes first: the flow writes into the first text it finds on the box. The box is
    // deep plum: cream and gold read on it.
    ui.label(&notice, "Message", "", textstyle::kNotice, {0.5f, 0.5f}, {0, 22}, {420, 70});
    go.targetAchievedTextTopBar = &ui.label(&notice, "TopBar", "", textstyle::kNoticeHeading, {0.5f, 0.5f}, {0, -42},
                                            {400, 44});
    auto& pop = notice.add<ClipPlayer>();
    pop.addClip(noticeClip(ui.engine(), 2.0f));
    // The clip is named here by the string given in noticeClip; the two must stay the same.
    pop.playOnStart = "appear";
    notice.setActive(false);
    go.targetAchievedTextBackground = notice.ref();

    SceneObject& extra = ui.image(nullptr, "ExtraTimeNotice", "notice_box", {0.5f, 0.5f}, {0, -60}, {460, 172});
    ui.label(&extra, "Message", "", textstyle::kNoticeSmall, {0.5f, 0.5f}, {0, 0}, {400, 120});
    auto& hide = extra.add<ClipPlayer>();
    AnimationClip away("away", 0.4f);
    // Unlike the target notice, this clip has no playOnStart: the box appears at full size and
    // stays until something plays "away". It then swells to 1.1 at 0.12 and is gone at 0.4.
    for (AnimProperty p : {AnimProperty::ScaleX, AnimProperty::ScaleY}) away.track(p).key(0, 1).key(0.12f, 1.1f).key(0.4f, 0);
    // With reduced motion the box keeps the scale it has at time 0, which is 1, and fades out over
    // the whole 0.4 instead.
    hide.addClip(ReducedMotion::on(ui.engine())
                     ? ReducedMotion::stillFading(std::move(away), 0, AnimProperty::RectAlpha, 0, 0.4f)
                     : away);
    extra.setActive(false);
    go.extraTimeTextBackground = extra.ref();
}

// The video offer, with its ten-second acceptance clock.
void buildVideoOffer(UiBuilder& ui, GameOver& go) {
    SceneObject& offer = ui.image(nullptr, "VideoOffer", "panel", {0.5f, 0.5f}, {0, -20}, {440, 510}, true);
    // The offer has no backdrop, so the object that is shown and the card that moves are one and
    // the same; in a dialog they are two.
    offer.add<PanelMotion>().card = offer.ref();
    // The icons are white glyphs: plum on the cream card.
    ui.image(&offer, "Video", "icon_video", {0.5f, 0.0f}, {0, 92}, {110, 110}).get<UiImage>()->color = kIconPlum;
    go.videoTimerText = &ui.label(&offer, "OfferText", "", textstyle::kPlayBody, {0.5f, 0.5f}, {0, 0}, {380, 90});
    go.videoTimerText->object().get<UiRect>()->position = {0, 5};
    SceneObject& clock = ui.image(&offer, "Clock", "clock", {0.5f, 0.5f}, {-120, 118}, {96, 96});
    // The hand is a disc drawn as a sector that starts at the top, so a changing fill amount makes
    // it sweep round the clock face. GameOver gets the image to set that amount.
    SceneObject& hand = ui.image(&clock, "Left", "disc", {0.5f, 0.5f}, {0, 0}, {70, 70});
    auto& handImage = *hand.get<UiImage>();
    handImage.color = kClockHand;
    handImage.style.fillMethod = ImageStyle::FillMethod::Radial360;
    handImage.style.fillOrigin = ImageStyle::RadialTop;
    go.adSliderImage = &handImage;
    go.watchVideoButton =
        ui.button(&offer, "WatchVideoButton", "Watch", "button_wide_green", {0.5f, 0.5f}, {50, 118}, {220, 76},
                  [r = Ref<GameOver>(&go)] { if (r) r->showVideoButton(); })
            .ref();
    // The error text lies on the same spot as the Watch button and is wider, 260 against 220. It
    // starts hidden, and only one of the two should show at a time.
    auto& err = ui.label(&offer, "VideoError", "The video could not be shown.", textstyle::kError, {0.5f, 0.5f},
                         {50, 118}, {260, 76});
    err.object().setActive(false);
    go.videoErrorText = &err;
    // The way to decline: it ends the offer as the lapse of its clock would.
    SceneObject& noThanks = ui.area(&offer, "NoThanksButton", {0.5f, 0.5f}, {0, 188}, {220, 44});
    noThanks.add<UiButton>([r = Ref<GameOver>(&go)] {
        if (r) r->noThanksButton();
    });
    ui.label(&noThanks, "Label", "No thanks", textstyle::kPlayLink, {0.5f, 0.5f}, {0, 0}, {220, 44});
    go.noThanksButtonObject = noThanks.ref();
    offer.setActive(false);
    // Despite its name this field holds the whole offer card; the button alone is in
    // watchVideoButton.
    go.watchVideoButtonObject = offer.ref();
}

// Win panel: empty star frames, the stars that light up over them, the lines and its buttons.
WinUI& buildWinPanel(UiBuilder& ui, GameOver& go) {
    // The panels over a level stand low enough for their ribbons to clear the time bar.
    SceneObject& winPanel = ui.dialog(nullptr, "WinUI", "Level Complete!", {470, 600}, {0, 66});
    // The behaviour sits on the backdrop, the object that is switched on and off, so WinUI is
    // active only while the panel shows.
    SceneObject& win = *winPanel.parent();
    WinUI& wu = win.add<WinUI>();
    win.add<AudioSource>("click");
    wu.inGameAudio = &winPanel.add<AudioSource>("star");
    SceneObject& winSound = ui.engine().createTemplate("WinSound");
    winSound.add<AudioSource>("win").playOnEnable = true;
    wu.sound = winSound.ref();
    // The middle star is larger, 128 against 104, and stands 22 units higher than its neighbours.
    const float starX[3] = {-120, 0, 120}, starY[3] = {190, 168, 190}, starS[3] = {104, 128, 104};
    for (int k = 0; k < 3; ++k) {
        wu.emptyStars.push_back(ui.image(&winPanel, "EmptyStar" + std::to_string(k + 1), "star_empty", {0.5f, 0.0f},
                                         {starX[k], starY[k]}, {starS[k], starS[k]})
                                    .ref());
        // The full star has the place and size of its empty frame and starts hidden, so switching
        // it on covers the frame. Both lists are filled in the same pass: an index means the same
        // star in each.
        SceneObject& s = ui.image(&winPanel, "Star" + std::to_string(k + 1), "star_full", {0.5f, 0.0f},
                                  {starX[k], starY[k]}, {starS[k], starS[k]});
        auto& twinkle = s.add<ClipPlayer>();
        AnimationClip in("light", 0.3f);
        // Each star shrinks from 1.6 to its own size within 0.3. As the clip plays on start,
        // showing the star is enough to run it.
        for (AnimProperty p : {AnimProperty::ScaleX, AnimProperty::ScaleY}) in.track(p).key(0, 1.6f).key(0.3f, 1);
        // With reduced motion the star stands at full size, the scale it has at 0.3, and fades in
        // over that time.
        twinkle.addClip(ReducedMotion::on(ui.engine())
                            ? ReducedMotion::stillFading(std::move(in), 0.3f, AnimProperty::ImageAlpha, 0.3f, 0)
                            : in);
        twinkle.playOnStart = "light";
        s.setActive(false);
        wu.stars.push_back(s.ref());
    }
    wu.scoreText = &ui.label(&winPanel, "Score", "", textstyle::kScore, {0.5f, 0.0f}, {0, 290}, {400, 44});
    wu.targetText = &ui.label(&winPanel, "Target", "", textstyle::kTarget, {0.5f, 0.0f}, {0, 334}, {400, 40});
    SceneObject& winButtons = ui.area(&winPanel, "WinButtons", {0.5f, 1.0f}, {0, -145}, {440, 180});
    Ref<WinUI> wr(&wu);
    ui.button(&winButtons, "NextLevelButton", "Next Level", "button_wide_green", {0.5f, 0.5f}, {0, -40}, {300, 84},
              [wr] { if (wr) wr->nextLevelGameButton(); });
    ui.iconButton(&winButtons, "RestartButton", "icon_restart", {0.5f, 0.5f}, {-120, 50}, 76,
                  [wr] { if (wr) wr->restartGameButton(); });
    ui.iconButton(&winButtons, "MenuButton", "icon_home", {0.5f, 0.5f}, {0, 50}, 76,
                  [wr] { if (wr) wr->mainMenuButton(); });
    ui.iconButton(&winButtons, "ShareButton", "icon_share", {0.5f, 0.5f}, {120, 50}, 76,
                  [wr] { if (wr) wr->shareGameButton(); });
    // The buttons are hidden apart from the panel, so showing the panel does not yet bring them
    // up; the flow has to switch them on as well.
    winButtons.setActive(false);
    win.setActive(false);
    go.WinUI = win.ref();
    // The position in this list follows the order of the builders: the win buttons go in before
    // those of the lost panel. Swapping the two calls in buildPlayFlowUi would swap the entries.
    go.buttonsUI.push_back(winButtons.ref());
    return wu;
}

::GameOverUI& buildGameOverPanel(UiBuilder& ui, GameOver& go) {
    SceneObject& lostPanel = ui.dialog(nullptr, "GameOverUI", "Time's Up!", {470, 580}, {0, 60});
    // As on the win panel, the behaviour goes on the backdrop, while texts and buttons go on the
    // panel inside it.
    SceneObject& lost = *lostPanel.parent();
    ::GameOverUI& gu = lost.add<::GameOverUI>();
    lost.add<AudioSource>("click");
    ui.image(&lostPanel, "Clock", "clock", {0.5f, 0.0f}, {0, 190}, {120, 120});
    gu.scoreText = &ui.label(&lostPanel, "Score", "", textstyle::kScore, {0.5f, 0.0f}, {0, 290}, {400, 44});
    gu.targetText = &ui.label(&lostPanel, "Target", "", textstyle::kTarget, {0.5f, 0.0f}, {0, 334}, {400, 40});
    SceneObject& lostButtons = ui.area(&lostPanel, "GameOverButtons", {0.5f, 1.0f}, {0, -140}, {440, 170});
    Ref<::GameOverUI> gr(&gu);
    ui.button(&lostButtons, "RestartButton", "Try Again", "button_wide", {0.5f, 0.5f}, {0, -36}, {300, 84},
              [gr] { if (gr) gr->restartGameButton(); });
    ui.iconButton(&lostButtons, "MenuButton", "icon_home", {0.5f, 0.5f}, {-60, 52}, 76,
                  [gr] { if (gr) gr->mainMenuButton(); });
    ui.iconButton(&lostButtons, "ShareButton", "icon_share", {0.5f, 0.5f}, {60, 52}, 76,
                  [gr] { if (gr) gr->shareGameButton(); });
    lostButtons.setActive(false);
    lost.setActive(false);
    // The field shares its name with the class but holds the ref of the backdrop. The behaviour
    // itself is returned, because buildPausePanel still has to fill in its camComponent.
    go.GameOverUI = lost.ref();
    go.buttonsUI.push_back(lostButtons.ref());
    return gu;
}

// Rate prompt: "do you like it?" first, then the invitation to rate.
void buildRatePanel(UiBuilder& ui, GameOver& go) {
    // Over the win panel, below its ribbon.
    SceneObject& ratePanel = ui.dialog(nullptr, "RateMeWindow", "Rate Us", {440, 420}, {0, 80});
    SceneObject& rate = *ratePanel.parent();
    Ref<GameOver> gor(&go);
    SceneObject& like = ui.area(&ratePanel, "LikeGame", {0.5f, 0.5f}, {0, 40}, {420, 300});
    ui.label(&like, "Question", "Do you like playing Plumtangle?", textstyle::kQuestion, {0.5f, 0.5f}, {0, -40},
             {380, 90});
    ui.button(&like, "YesButton", "Yes", "button_wide_green", {0.5f, 0.5f}, {-95, 70}, {170, 72},
              [gor] { if (gor) gor->likeGameYes(); });
    ui.button(&like, "NoButton", "No", "button_wide_red", {0.5f, 0.5f}, {95, 70}, {170, 72},
              [gor] { if (gor) gor->likeGameNo(); });
    // Both pages take up the same area of the panel. The question starts visible and this page
    // hidden, so the dialog opens on the question; the flow gets a ref to each to change over.
    SceneObject& rateNow = ui.area(&ratePanel, "RateGame", {0.5f, 0.5f}, {0, 40}, {420, 300});
    go.rateGameText = &ui.label(&rateNow, "RateText", "", textstyle::kPlayBody, {0.5f, 0.5f}, {0, -50}, {380, 100});
    ui.button(&rateNow, "RateButton", "Rate", "button_wide_green", {0.5f, 0.5f}, {-95, 70}, {170, 72},
              [gor] { if (gor) gor->rateGameFun(); });
    // "Later" puts the question back on the first page and asks again some levels on.
    ui.button(&rateNow, "LaterButton", "Later", "button_wide", {0.5f, 0.5f}, {95, 70}, {170, 72},
              [gor] { if (gor) gor->likeGameNo(); });
    rateNow.setActive(false);
    rate.setActive(false);
    go.windowRateMeScreen = rate.ref();
    go.likeGame = like.ref();
    go.rateGame = rateNow.ref();
}

// Pause panel and the pause object on the board.
void buildPausePanel(UiBuilder& ui, GameOver& go, touchSceen* touch, WinUI& wu, ::GameOverUI& gu) {
    SceneObject& pausePanel = ui.dialog(nullptr, "PauseUI", "Paused", {440, 560}, {0, 46});
    SceneObject& pause = *pausePanel.parent();
    PauseScrips& ps = pause.add<PauseScrips>();
    pause.add<AudioSource>("click");
    Ref<PauseScrips> pr(&ps);
    // The pointer may be null when the scene has no touchSceen. The sound buttons test the ref on
    // the click, and the wiring at the end tests the pointer.
    Ref<touchSceen> tr(touch);
    SceneObject& pauseButtons = ui.area(&pausePanel, "PauseButtons", {0.5f, 0.5f}, {0, 20}, {420, 420});
    ui.button(&pauseButtons, "ResumeButton", "Resume", "button_wide_green", {0.5f, 0.5f}, {0, -110}, {300, 80},
              [pr] { if (pr) pr->resumeGameButton(); });
    ui.button(&pauseButtons, "RestartButton", "Restart", "button_wide", {0.5f, 0.5f}, {0, -20}, {300, 80},
              [pr] { if (pr) pr->restartGameButton(); });
    ui.button(&pauseButtons, "MainMenuButton", "Main Menu", "button_wide", {0.5f, 0.5f}, {0, 70}, {300, 80},
              [pr] { if (pr) pr->mainMenuButton(); });
    ui.iconButton(&pauseButtons, "MoreGamesButton", "icon_more", {0.5f, 0.5f}, {-70, 165}, 76,
                  [pr] { if (pr) pr->moreGamesButton(); });
    // The two sound buttons share one spot at (70, 165), so only one should show at a time. They
    // are handed to soundButton as a pair, on before off, and that order has to be kept.
    SceneObject& soundOn = ui.iconButton(&pauseButtons, "SoundOnButton", "icon_sound_on", {0.5f, 0.5f}, {70, 165}, 76,
                                         [tr] { if (tr) tr->SoundOnButton(); });
    SceneObject& soundOff = ui.iconButton(&pauseButtons, "SoundOffButton", "icon_sound_off", {0.5f, 0.5f}, {70, 165},
                                          76, [tr] { if (tr) tr->SoundOffButton(); });
    pause.setActive(false);
    go.pausePanel = pause.ref();
    // Without a touchSceen the panel is still built and known to GameOver, but the three
    // camComponent fields are not set here.
    if (touch) {
        ps.camComponent = touch;
        touch->PauseUI = pause.ref();
        touch->pauseButtonUi = pauseButtons.ref();
        touch->soundButton = {soundOn.ref(), soundOff.ref()};
        // The click source hangs on the touchSceen's object and not on the pause panel, so hiding
        // the panel does not switch it off.
        SceneObject& clickSound = ui.engine().create("PauseClick", &touch->object());
        touch->buttonClickAudio = &clickSound.add<AudioSource>("click");
        wu.camComponent = touch;
        gu.camComponent = touch;
    }
}

}  // namespace

void buildPlayFlowUi(Engine& engine) {
    UiBuilder ui{engine, uilook::kPlay};
    // Looked up once, before anything is built; a null result is allowed and is dealt with in
    // buildPausePanel.
    touchSceen* touch = engine.findBehaviour<touchSceen>();
    GameOver& go = buildLevelFlow(ui);
    buildTimeBar(ui, go);
    buildOverlays(ui, go);
    buildNotices(ui, go);
    buildVideoOffer(ui, go);
    // The win and lost behaviours are kept for buildPausePanel, so both panels must be built
    // before it.
    WinUI& wu = buildWinPanel(ui, go);
    ::GameOverUI& gu = buildGameOverPanel(ui, go);
    buildRatePanel(ui, go);
    buildPausePanel(ui, go, touch, wu, gu);
    // The null parent makes the tutorial panel a root object, like the other panels here.
    go.tutorialScreen = buildTutorialPanel(engine, nullptr).ref();
}
