#include "scenes/WelcomeScene.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/device/Notifications.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/ui.h"
#include "scenes/FrontEndUi.h"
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
using namespace frontui;

namespace {

SceneObject& loadingScreen(Engine& e, SceneObject& root, WelcomeUI& ui) {
    SceneObject& screen = cover(e, &root, "LoadingScreen");
    picture(e, &screen, "Logo", "logo", {0.5f, 0.5f}, {0, -120}, {470, 235});
    SceneObject& frame = picture(e, &screen, "BarFrame", "timebar_frame", {0.5f, 0.5f}, {0, 90}, {420, 52});
    SceneObject& fill = picture(e, &frame, "BarFill", "timebar_fill", {0.5f, 0.5f}, {0, 0}, {396, 32});
    auto& img = *fill.get<UiImage>();
    img.color = kGold;
    img.style.fillMethod = ImageStyle::FillMethod::Horizontal;
    img.style.fillOrigin = ImageStyle::Left;
    auto& pct = label(e, &screen, "Percentage", "0%", textstyle::kPercent, {0.5f, 0.5f}, {0, 150}, {200, 50});
    ui.loadingBarSlider = &img;
    ui.loadingPercentageText = &pct;
    return screen;
}

SceneObject& quitWindow(Engine& e, SceneObject& root, WelcomeUI& ui) {
    SceneObject& panel = dialog(e, &root, "QuitWindow", "Leaving?", {460, 440}, {0, 0});
    picture(e, &panel, "Icon", "deco_flower", {0.5f, 0}, {0, 130}, {90, 90});
    auto& q = label(e, &panel, "Question", "Do you really want\nto quit?", textstyle::kDialogQuestion, {0.5f, 0}, {0, 235},
                    {400, 80});
    q.bold = true;
    SceneObject& buttons = node(e, &panel, "QuitButtons", {0.5f, 1}, {0, -100}, {420, 100});
    const ObjectRef self = ui.object().ref();
    wideButton(e, &buttons, "YesButton", "YES", "button_wide_red", {0, 0.5f}, {115, 0}, {170, 84}, self,
               "buttonYes");
    wideButton(e, &buttons, "NoButton", "NO", "button_wide_green", {1, 0.5f}, {-115, 0}, {170, 84}, self,
               "buttonNo")
        .get<UiButton>()
        ->cancel = true;
    ui.quitButtonUI = buttons.ref();
    return *panel.parent();
}

SceneObject& consentSettings(Engine& e, SceneObject& root, SceneObject& button) {
    SceneObject& panel = dialog(e, &root, "AdsSettings", "Ads Settings", {470, 520}, {0, 0});
    auto& q = label(e, &panel, "Question", "Show ads picked for\nyour interests?", textstyle::kDialogQuestion, {0.5f, 0}, {0, 160},
                    {420, 100});
    q.bold = true;
    auto& choice = label(e, &panel, "CurrentChoice", "", textstyle::kLink, {0.5f, 0}, {0, 236}, {380, 60});
    choice.bold = false;
    SceneObject& screen = *panel.parent();
    const ObjectRef self = root.ref();
    wideButton(e, &panel, "YesButton", "YES, PERSONALISE", "button_wide_green", {0.5f, 1}, {0, -220}, {360, 78},
               self, "yesPersonalizedAds");
    wideButton(e, &panel, "NoButton", "NO, THANK YOU", "button_wide_red", {0.5f, 1}, {0, -135}, {360, 78}, self,
               "noPersonalizeAds");
    SceneObject& privacy = node(e, &panel, "PrivacyButton", {0.5f, 1}, {0, -72}, {260, 40});
    privacy.add<UiButton>().bind(self, "privacyPolicy");
    label(e, &privacy, "Label", "Privacy Policy", textstyle::kLink, {0.5f, 0.5f}, {0, 0}, {260, 40});
    closeButton(e, panel);
    auto& s = root.add<GDPR_Settings>();
    s.personalizedAdsButton = button.ref();
    s.personalizedAdsMenu = screen.ref();
    s.currentChoiceText = &choice;
    button.get<UiButton>()->bind(root.ref(), "personalizedAdsButtonFun");
    return screen;
}

struct MainMenu {
    SceneObject& menu;
    SceneObject& gift;
    SceneObject& badge;
    SceneObject& adsButton;
};

// The main menu: logo, play button and the two rows of round buttons. The volume and statistics
// buttons are added once their panels exist.
MainMenu mainMenu(Engine& e, SceneObject& root, WelcomeUI& ui, AudioSource& click) {
    const ObjectRef self = root.ref();
    SceneObject& menu = cover(e, &root, "MainMenu");
    picture(e, &menu, "Logo", "logo", {0.5f, 0}, {0, 185}, {480, 240});
    wideButton(e, &menu, "PlayButton", "PLAY", "button_wide_green", {0.5f, 0.5f}, {0, 10}, {330, 110}, self,
               "playGameButton");

    SceneObject& row1 = node(e, &menu, "Row1", {0.5f, 0.5f}, {0, 150}, {460, 110});
    roundButton(e, &row1, "LevelsButton", "icon_list", {0.5f, 0.5f}, {-165, 0}, 100, self, "levelSelectionButton");
    SceneObject& gift = roundButton(e, &row1, "GiftButton", "icon_spin", {0.5f, 0.5f}, {-55, 0}, 100, self,
                                    "giftMenuFun");
    SceneObject& badge = picture(e, &gift, "Badge", "page_dot_on", {1, 0}, {-14, 14}, {34, 34});
    SceneObject& mapButton = roundButton(e, &row1, "MapButton", "icon_map", {0.5f, 0.5f}, {55, 0}, 100, {}, "");
    mapButton.get<UiButton>()->onClick = [clickRef = Ref<AudioSource>(&click), self] {
        if (auto* o = self.get())
            if (auto* w = o->get<WelcomeUI>()) w->startRoutine(PlayAudioClipAndLoadLevel(clickRef.get(), "map"));
    };
    roundButton(e, &row1, "HelpButton", "icon_help", {0.5f, 0.5f}, {165, 0}, 100, self, "tutorialButton");

    SceneObject& row2 = node(e, &menu, "Row2", {0.5f, 1}, {0, -175}, {500, 90});
    SceneObject& soundOn =
        roundButton(e, &row2, "SoundOnButton", "icon_sound_on", {0.5f, 0.5f}, {-200, 0}, 84, self, "SoundOnButton");
    SceneObject& soundOff = roundButton(e, &row2, "SoundOffButton", "icon_sound_off", {0.5f, 0.5f}, {-200, 0}, 84,
                                        self, "SoundOffButton");
    ui.soundButton = {soundOn.ref(), soundOff.ref()};
    roundButton(e, &row2, "RateButton", "icon_rate", {0.5f, 0.5f}, {-100, 0}, 84, self, "buttonRate");
    roundButton(e, &row2, "ShareButton", "icon_share", {0.5f, 0.5f}, {0, 0}, 84, self, "shareGameButton");
    roundButton(e, &row2, "MoreGamesButton", "icon_more", {0.5f, 0.5f}, {100, 0}, 84, self, "moreGamesButton");
    roundButton(e, &row2, "QuitButton", "icon_quit", {0.5f, 0.5f}, {200, 0}, 84, self, "quitGameButton");
    SceneObject& adsButton =
        roundButton(e, &menu, "AdsSettingsButton", "icon_settings", {0, 0}, {56, 56}, 76, {}, "");
    ui.mainMenuScreen = menu.ref();
    return {menu, gift, badge, adsButton};
}

void levelSelection(Engine& e, SceneObject& root, WelcomeUI& ui) {
    const ObjectRef self = root.ref();
    SceneObject& levels = cover(e, &root, "LevelSelection");
    levels.add<UiImage>("", palette::kBackdrop.withAlpha(0.55f));
    buildLevelList(e, levels);
    roundButton(e, &levels, "BackButton", "icon_home", {0, 0}, {52, 50}, 76, self, "levelSelectionBackButton")
        .get<UiButton>()
        ->cancel = true;
    ui.levelSelectionScreen = levels.ref();
}

}  // namespace

void buildWelcomeScene(Engine& e) {
    Notifications::of(e);
    camera(e);
    musicPlayer(e);

    SceneObject& bg = e.create("Background");
    bg.add<SpriteDisplay>("bg_1", Vec2{5.625f, 10});
    bg.add<Backgrounds>().backgroundSprites = {"bg_1", "bg_2", "bg_3", "bg_4"};

    SceneObject& root = cover(e, nullptr, "WelcomeCanvas");
    auto& click = root.add<AudioSource>();
    click.clip = "click";
    auto& ui = root.add<WelcomeUI>();
    ui.GUIAdvertManager = GameManager::buildTemplate(e).ref();
    const ObjectRef self = root.ref();

    turningDeco(e, &root, "deco_cloud", {0, 0.5f}, {70, -120}, 120, 0.3f);
    turningDeco(e, &root, "deco_flower", {1, 0.5f}, {-60, -90}, 90, 0.55f);
    turningDeco(e, &root, "deco_leaf", {0, 1}, {70, -290}, 90, 0.5f);
    turningDeco(e, &root, "deco_sun", {1, 1}, {-70, -300}, 100, 0.45f);

    ui.loadingScreen = loadingScreen(e, root, ui).ref();

    auto [menu, gift, badge, adsButton] = mainMenu(e, root, ui, click);
    levelSelection(e, root, ui);

    ui.spinWheelScreen = buildSpinWheelPanel(e, &root, badge, root).ref();
    auto& badgeKeeper = gift.add<SpinWheelBadge>();
    badgeKeeper.badge = badge.ref();
    badgeKeeper.wheel = ui.spinWheelScreen->get<SpinWheel>();
    ui.tutorialScreen = buildTutorialPanel(e, &root).ref();
    ui.windowPreClose = quitWindow(e, root, ui).ref();
    consentSettings(e, root, adsButton);

    SceneObject& soundSettings = buildSoundSettingsPanel(e, &root);
    SceneObject& volumeButton = roundButton(e, &menu, "VolumeButton", "icon_volume", {1, 0}, {-142, 56}, 76, {}, "");
    volumeButton.get<UiButton>()->onClick = [panelRef = soundSettings.ref(), self] {
        if (auto* o = self.get())
            if (auto* w = o->get<WelcomeUI>()) w->PlayAudioClip();
        if (auto* p = panelRef.get()) p->setActive(true);
    };

    SceneObject& languages = buildLanguagePanel(e, &root);
    SceneObject& languageButton = roundButton(e, &menu, "LanguageButton", "icon_language", {1, 0}, {-228, 56}, 76, {}, "");
    languageButton.get<UiButton>()->onClick = [panelRef = languages.ref(), self] {
        if (auto* o = self.get())
            if (auto* w = o->get<WelcomeUI>()) w->PlayAudioClip();
        if (auto* p = panelRef.get()) p->setActive(true);
    };

    SceneObject& stats = buildStatisticsPanel(e, &root);
    SceneObject& statsButton = roundButton(e, &menu, "StatsButton", "icon_stats", {1, 0}, {-56, 56}, 76, {}, "");
    statsButton.get<UiButton>()->onClick = [statsRef = stats.ref(), self] {
        if (auto* o = self.get())
            if (auto* w = o->get<WelcomeUI>()) w->PlayAudioClip();
        if (auto* s = statsRef.get()) s->setActive(true);
    };
}
