/*
 * Assembles the welcome scene under one root canvas that carries the WelcomeUI component. Helper
 * functions build the loading screen, main menu, level selection, quit window and ads settings,
 * and store refs to what they made in WelcomeUI or GDPR_Settings. Most buttons call methods by
 * name on the root, so those components must sit there. The main menu comes before the panels that
 * need its buttons, and the buttons that open the volume, language and statistics panels come
 * after those panels.
 */
#include "scenes/WelcomeScene.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/device/Notifications.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/ui.h"
#include "scenes/SceneBasics.h"
#include "scenes/UiBuilder.h"
#include "scenes/LevelListUi.h"
#include "scenes/LanguagePanel.h"
#include "scenes/SoundSettingsPanel.h"
#include "scenes/SpinWheelPanel.h"
#include "scenes/StatisticsPanel.h"
#include "scenes/TutorialPanel.h"
#include "services/GDPR_Settings.h"
#include "services/GameManager.h"
#include "services/SpinWheel.h"
#include "services/SpinWheelBadge.h"
#include "shell/Backgrounds.h"
#include "session/ClickThenLoad.h"
#include "shell/WelcomeUI.h"

using namespace engine;
using namespace palette;

namespace {

// Gives WelcomeUI the bar's fill image and the percentage label, while the caller stores the
// returned screen. WelcomeUI must therefore exist before this runs.
SceneObject& loadingScreen(Engine& e, SceneObject& root, WelcomeUI& welcome) {
    UiBuilder ui{e};
    SceneObject& screen = ui.cover(&root, "LoadingScreen");
    ui.image(&screen, "Logo", "logo", {0.5f, 0.5f}, {0, -120}, {470, 235});
    SceneObject& frame = ui.image(&screen, "BarFrame", "timebar_frame", {0.5f, 0.5f}, {0, 90}, {420, 52});
    // 24 narrower and 20 lower than its frame, leaving a rim of 12 at the ends and 10 above and
    // below.
    SceneObject& fill = ui.image(&frame, "BarFill", "timebar_fill", {0.5f, 0.5f}, {0, 0}, {396, 32});
    auto& img = *fill.get<UiImage>();
    img.color = kGold;
    // The image is revealed from its left end, so the bar grows to the right without its rect
    // being resized.
    img.style.fillMethod = ImageStyle::FillMethod::Horizontal;
    img.style.fillOrigin = ImageStyle::Left;
    auto& pct = ui.label(&screen, "Percentage", "0%", textstyle::kPercent, {0.5f, 0.5f}, {0, 150}, {200, 50});
    welcome.loadingBarSlider = &img;
    welcome.loadingPercentageText = &pct;
    return screen;
}

// Returns the backdrop, not the card, so that showing or hiding it takes the dimming along.
// Nothing here switches it off.
SceneObject& quitWindow(Engine& e, SceneObject& root, WelcomeUI& welcome) {
    UiBuilder ui{e};
    SceneObject& panel = ui.dialog(&root, "QuitWindow", "Leaving?", {460, 440}, {0, 0});
    ui.image(&panel, "Icon", "deco_flower", {0.5f, 0}, {0, 130}, {90, 90});
    auto& q = ui.label(&panel, "Question", "Do you really want\nto quit?", textstyle::kDialogQuestion, {0.5f, 0},
                       {0, 235}, {400, 80});
    q.bold = true;
    // The two answers have a parent of their own so that WelcomeUI can hold them as one object,
    // `quitButtonUI`. In its 420 width YES spans 30 to 200 and NO 220 to 390.
    SceneObject& buttons = ui.area(&panel, "QuitButtons", {0.5f, 1}, {0, -100}, {420, 100});
    const ObjectRef self = welcome.object().ref();
    ui.button(&buttons, "YesButton", "YES", "button_wide_red", {0, 0.5f}, {115, 0}, {170, 84}, {self, "buttonYes"});
    // As the cancel button, NO is what the back key presses: backing out of this window means
    // staying in the game.
    ui.button(&buttons, "NoButton", "NO", "button_wide_green", {1, 0.5f}, {-115, 0}, {170, 84}, {self, "buttonNo"})
        .get<UiButton>()
        ->cancel = true;
    welcome.quitButtonUI = buttons.ref();
    return *panel.parent();
}

// Builds the ads dialog and puts GDPR_Settings on the root, not on the dialog, so the component
// stays on an active object when the dialog is hidden. `button` is the menu's ads button, which
// has no click of its own until the end of this function.
SceneObject& consentSettings(Engine& e, SceneObject& root, SceneObject& button) {
    UiBuilder ui{e};
    SceneObject& panel = ui.dialog(&root, "AdsSettings", "Ads Settings", {470, 520}, {0, 0});
    auto& q = ui.label(&panel, "Question", "Show ads picked for\nyour interests?", textstyle::kDialogQuestion,
                       {0.5f, 0}, {0, 160}, {420, 100});
    q.bold = true;
    // Starts empty; GDPR_Settings receives it below as `currentChoiceText`.
    auto& choice = ui.label(&panel, "CurrentChoice", "", textstyle::kLink, {0.5f, 0}, {0, 236}, {380, 60});
    choice.bold = false;
    SceneObject& screen = *panel.parent();
    const ObjectRef self = root.ref();
    ui.button(&panel, "YesButton", "YES, PERSONALISE", "button_wide_green", {0.5f, 1}, {0, -220}, {360, 78},
              {self, "yesPersonalizedAds"});
    ui.button(&panel, "NoButton", "NO, THANK YOU", "button_wide_red", {0.5f, 1}, {0, -135}, {360, 78},
              {self, "noPersonalizeAds"});
    // A plain area with a button on it and no face image, so the privacy policy looks like a text
    // link.
    SceneObject& privacy = ui.area(&panel, "PrivacyButton", {0.5f, 1}, {0, -72}, {260, 40});
    privacy.add<UiButton>().bind(self, "privacyPolicy");
    ui.label(&privacy, "Label", "Privacy Policy", textstyle::kLink, {0.5f, 0.5f}, {0, 0}, {260, 40});
    ui.closeButton(panel);
    auto& s = root.add<GDPR_Settings>();
    s.personalizedAdsButton = button.ref();
    s.personalizedAdsMenu = screen.ref();
    s.currentChoiceText = &choice;
    // Completes the button that `mainMenu` made with an empty click, now that the component with
    // this method is on the root.
    button.get<UiButton>()->bind(root.ref(), "personalizedAdsButtonFun");
    return screen;
}

// The menu objects that `buildWelcomeScene` still has to wire up: the parent for later buttons,
// the gift button and its badge for the spin wheel, and the ads button for the consent dialog. The
// members are references, so the struct owns nothing.
struct MainMenu {
    SceneObject& menu;
    SceneObject& gift;
    SceneObject& badge;
    SceneObject& adsButton;
};

// The main menu: logo, play button and the two rows of round buttons. The volume and statistics
// buttons are added once their panels exist.
MainMenu mainMenu(Engine& e, SceneObject& root, WelcomeUI& welcome, AudioSource& click) {
    UiBuilder ui{e};
    const ObjectRef self = root.ref();
    SceneObject& menu = ui.cover(&root, "MainMenu");
    ui.image(&menu, "Logo", "logo", {0.5f, 0}, {0, 185}, {480, 240});
    ui.button(&menu, "PlayButton", "PLAY", "button_wide_green", {0.5f, 0.5f}, {0, 10}, {330, 110},
              {self, "playGameButton"});

    // The four buttons stand 110 apart with a diameter of 100, at -165, -55, 55 and 165, which
    // keeps the row centred with gaps of 10.
    SceneObject& row1 = ui.area(&menu, "Row1", {0.5f, 0.5f}, {0, 150}, {460, 110});
    ui.iconButton(&row1, "LevelsButton", "icon_list", {0.5f, 0.5f}, {-165, 0}, 100, {self, "levelSelectionButton"});
    SceneObject& gift = ui.iconButton(&row1, "GiftButton", "icon_spin", {0.5f, 0.5f}, {-55, 0}, 100,
                                      {self, "giftMenuFun"});
    SceneObject& badge = ui.image(&gift, "Badge", "page_dot_on", {1, 0}, {-14, 14}, {34, 34});
    SceneObject& mapButton = ui.iconButton(&row1, "MapButton", "icon_map", {0.5f, 0.5f}, {55, 0}, 100, {});
    // The click sound and the level load run as one routine on WelcomeUI, so the component is
    // looked up at the click, and nothing starts if it is gone.
    mapButton.get<UiButton>()->onClick = [clickRef = Ref<AudioSource>(&click), self] {
        if (auto* o = self.get())
            if (auto* w = o->get<WelcomeUI>()) w->startRoutine(PlayAudioClipAndLoadLevel(clickRef.get(), "map"));
    };
    ui.iconButton(&row1, "HelpButton", "icon_help", {0.5f, 0.5f}, {165, 0}, 100, {self, "tutorialButton"});

    SceneObject& row2 = ui.area(&menu, "Row2", {0.5f, 1}, {0, -175}, {500, 90});
    // The on and off buttons share one spot, at x -200, so only one of them should be active at a
    // time.
    SceneObject& soundOn =
        ui.iconButton(&row2, "SoundOnButton", "icon_sound_on", {0.5f, 0.5f}, {-200, 0}, 84, {self, "SoundOnButton"});
    SceneObject& soundOff = ui.iconButton(&row2, "SoundOffButton", "icon_sound_off", {0.5f, 0.5f}, {-200, 0}, 84,
                                          {self, "SoundOffButton"});
    // The order matters to whoever indexes this: on first, off second.
    welcome.soundButton = {soundOn.ref(), soundOff.ref()};
    ui.iconButton(&row2, "RateButton", "icon_rate", {0.5f, 0.5f}, {-100, 0}, 84, {self, "buttonRate"});
    ui.iconButton(&row2, "ShareButton", "icon_share", {0.5f, 0.5f}, {0, 0}, 84, {self, "shareGameButton"});
    ui.iconButton(&row2, "MoreGamesButton", "icon_more", {0.5f, 0.5f}, {100, 0}, 84, {self, "moreGamesButton"});
    ui.iconButton(&row2, "QuitButton", "icon_quit", {0.5f, 0.5f}, {200, 0}, 84, {self, "quitGameButton"});
    // Left without a click here; `consentSettings` binds it later.
    SceneObject& adsButton =
        ui.iconButton(&menu, "AdsSettingsButton", "icon_settings", {0, 0}, {56, 56}, 76, {});
    welcome.mainMenuScreen = menu.ref();
    return {menu, gift, badge, adsButton};
}

void levelSelection(Engine& e, SceneObject& root, WelcomeUI& welcome) {
    UiBuilder ui{e};
    const ObjectRef self = root.ref();
    SceneObject& levels = ui.cover(&root, "LevelSelection");
    // Added directly, so it keeps the default raycastTarget and catches presses meant for the menu
    // below, which `image` would let through.
    levels.add<UiImage>("", palette::kBackdrop.withAlpha(0.55f));
    buildLevelList(e, levels);
    // Marked as cancel so that the back key leaves the level list too.
    ui.iconButton(&levels, "BackButton", "icon_home", {0, 0}, {52, 50}, 76, {self, "levelSelectionBackButton"})
        .get<UiButton>()
        ->cancel = true;
    welcome.levelSelectionScreen = levels.ref();
}

}  // namespace

void buildWelcomeScene(Engine& e) {
    UiBuilder ui{e};
    Notifications::of(e);
    buildMenuCamera(e);
    buildMusicPlayer(e);

    SceneObject& bg = e.create("Background");
    // 5.625 x 10 has the same proportions as the 540 x 960 layout (both 0.5625). The sprite stands
    // outside the canvas, so its size is not in layout units.
    bg.add<SpriteDisplay>("bg_1", Vec2{5.625f, 10});
    bg.add<Backgrounds>().backgroundSprites = {"bg_1", "bg_2", "bg_3", "bg_4"};

    SceneObject& root = ui.cover(nullptr, "WelcomeCanvas");
    auto& click = root.add<AudioSource>();
    click.clip = "click";
    // Has to come before the helpers below, which write their refs straight into it.
    auto& welcome = root.add<WelcomeUI>();
    welcome.GUIAdvertManager = GameManager::buildTemplate(e).ref();
    const ObjectRef self = root.ref();

    // The decorations are the canvas's first children, so the screens built after them are drawn
    // in front.
    ui.turningImage(&root, "deco_cloud", {0, 0.5f}, {70, -120}, 120, 0.3f);
    ui.turningImage(&root, "deco_flower", {1, 0.5f}, {-60, -90}, 90, 0.55f);
    ui.turningImage(&root, "deco_leaf", {0, 1}, {70, -290}, 90, 0.5f);
    ui.turningImage(&root, "deco_sun", {1, 1}, {-70, -300}, 100, 0.45f);

    welcome.loadingScreen = loadingScreen(e, root, welcome).ref();

    // The struct holds references, so these names stand for the menu objects themselves and not
    // for copies.
    auto [menu, gift, badge, adsButton] = mainMenu(e, root, welcome, click);
    levelSelection(e, root, welcome);

    welcome.spinWheelScreen = buildSpinWheelPanel(e, &root, badge, root).ref();
    // Sits on the gift button, whose badge it keeps. The wheel is fetched from the finished spin
    // screen, so that panel must be built and stored first.
    auto& badgeKeeper = gift.add<SpinWheelBadge>();
    badgeKeeper.badge = badge.ref();
    badgeKeeper.wheel = welcome.spinWheelScreen->get<SpinWheel>();
    welcome.tutorialScreen = buildTutorialPanel(e, &root).ref();
    welcome.windowPreClose = quitWindow(e, root, welcome).ref();
    // The returned screen can be dropped because GDPR_Settings already keeps a ref to it.
    consentSettings(e, root, adsButton);

    // The panel comes first so that the button's click can capture a ref to it. The button itself
    // is a child of the menu, so it shows and hides with the menu.
    SceneObject& soundSettings = buildSoundSettingsPanel(e, &root);
    SceneObject& volumeButton = ui.iconButton(&menu, "VolumeButton", "icon_volume", {1, 0}, {-142, 56}, 76, {});
    // The two lookups are independent: without a WelcomeUI the panel still opens, only without the
    // click sound.
    volumeButton.get<UiButton>()->onClick = [panelRef = soundSettings.ref(), self] {
        if (auto* o = self.get())
            if (auto* w = o->get<WelcomeUI>()) w->PlayAudioClip();
        if (auto* p = panelRef.get()) p->setActive(true);
    };

    SceneObject& languages = buildLanguagePanel(e, &root);
    // The three corner buttons stand at -56, -142 and -228 from the right edge, 86 apart with a
    // diameter of 76, so 10 lies between neighbours.
    SceneObject& languageButton = ui.iconButton(&menu, "LanguageButton", "icon_language", {1, 0}, {-228, 56}, 76, {});
    languageButton.get<UiButton>()->onClick = [panelRef = languages.ref(), self] {
        if (auto* o = self.get())
            if (auto* w = o->get<WelcomeUI>()) w->PlayAudioClip();
        if (auto* p = panelRef.get()) p->setActive(true);
    };

    // Comes back hidden, and the button below is what shows it. No ref is stored in WelcomeUI, so
    // the click's own capture is the scene's link to this panel.
    SceneObject& stats = buildStatisticsPanel(e, &root);
    SceneObject& statsButton = ui.iconButton(&menu, "StatsButton", "icon_stats", {1, 0}, {-56, 56}, 76, {});
    statsButton.get<UiButton>()->onClick = [statsRef = stats.ref(), self] {
        if (auto* o = self.get())
            if (auto* w = o->get<WelcomeUI>()) w->PlayAudioClip();
        if (auto* s = statsRef.get()) s->setActive(true);
    };
}
