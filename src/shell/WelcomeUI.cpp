/*
 * Runs the front screen: a loading bar, then the menu and the panels that open over it. onStart
 * puts the panels in their first state; onFrame fills the bar until showMenuAfterLoading swaps it
 * for the menu, or onStart does so at once when FrontEndLoaded is already done. Handlers are
 * registered by name in bindMethods, and the back key goes through backKey, which clicks an open
 * screen's own way out where it can. winPreCloseActive tells the handlers whether the quit window
 * is open.
 */
#include "shell/WelcomeUI.h"

#include <cmath>
#include <cstdio>

#include "levels/PlayerInfo.h"
#include "platform/device/Device.h"
#include "platform/core/Time.h"
#include "platform/ui/UiButton.h"
#include "platform/device/Input.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"
#include "board/GlobalValues.h"
#include "services/GameManager.h"
#include "session/ShareRequest.h"
#include "session/ClickThenLoad.h"
#include "session/ProductInfo.h"
#include "session/TraverseScreenScript.h"
#include "shell/loadingwait.h"

namespace {
void show(engine::ObjectRef r, bool on) {
    if (auto* o = r.get()) o->setActive(on);
}

// The shown way out of a screen (its close, back or No button), or null.
engine::UiButton* cancelButtonIn(engine::SceneObject& o) {
    // Depth first: the object's own button wins, then the first match among its active children in
    // order. Inactive children are skipped with all below them, so a close button hidden that way
    // is not returned.
    if (auto* b = o.get<engine::UiButton>(); b && b->cancel && b->interactable && b->enabled()) return b;
    for (const engine::ObjectRef& c : o.children())
        if (engine::SceneObject* child = c.get(); child && child->activeSelf())
            if (engine::UiButton* b = cancelButtonIn(*child)) return b;
    return nullptr;
}
}  // namespace

void WelcomeUI::references(engine::RefVisitor& v) {
    // Each handle field is named here; a new one left out would not reach the visitor.
    v(windowPreClose, levelSelectionScreen, mainMenuScreen, loadingScreen, tutorialScreen, spinWheelScreen,
          quitButtonUI, soundButton, loadingBarSlider, loadingPercentageText, GUIAdvertManager, buttonClickAudio, gm);
}

void WelcomeUI::bindMethods() {
    const std::pair<const char*, void (WelcomeUI::*)()> handlers[] = {
        {"playGameButton", &WelcomeUI::playGameButton},
        {"levelSelectionButton", &WelcomeUI::levelSelectionButton},
        {"levelSelectionBackButton", &WelcomeUI::levelSelectionBackButton},
        {"themeSelectionBackButton", &WelcomeUI::themeSelectionBackButton},
        {"giftMenuFun", &WelcomeUI::giftMenuFun},
        {"giftMenuBackFun", &WelcomeUI::giftMenuBackFun},
        {"moreGamesButton", &WelcomeUI::moreGamesButton},
        {"buttonRate", &WelcomeUI::buttonRate},
        {"shareGameButton", &WelcomeUI::shareGameButton},
        {"SoundOnButton", &WelcomeUI::SoundOnButton},
        {"SoundOffButton", &WelcomeUI::SoundOffButton},
        {"quitGameButton", &WelcomeUI::quitGameButton},
        {"buttonNo", &WelcomeUI::buttonNo},
        {"buttonYes", &WelcomeUI::buttonYes},
        {"tutorialButton", &WelcomeUI::tutorialButton},
    };
    // fn = fn copies the member pointer into the lambda, because the table is gone when
    // bindMethods returns. The captured this is a bare pointer, so a handler must not be called
    // after the component is gone.
    for (const auto& [name, fn] : handlers) bindMethod(name, [this, fn = fn] { (this->*fn)(); });
}

void WelcomeUI::onCreate() {
    instance = this;
    // The flag lives outside this component, so a later WelcomeUI, as on a return from a level,
    // spawns no second GameManager. It is set even when the template is missing.
    if (!PlayerInfo::isGamesGuiActivated) {
        PlayerInfo::isGamesGuiActivated = true;
        if (engine::SceneObject* t = GUIAdvertManager.get()) object().engine().spawn(*t).setName("GameManager");
    }
}

void WelcomeUI::onDestroy() {
    // A newer WelcomeUI may have put itself here already; its pointer must survive the end of this
    // one.
    if (instance == this) instance = nullptr;
}

void WelcomeUI::onStart() {
    startLoadingCheck = true;
    gm = GameManager::of(object().engine());
    if (auto* bar = loadingBarSlider.get()) bar->setFillAmount(0);
    if (auto* t = loadingPercentageText.get()) t->text = "0%";
    show(loadingScreen, true);
    show(windowPreClose, false);
    show(levelSelectionScreen, false);
    show(mainMenuScreen, false);
    if (TraverseScreenScript::isMusic) {
        show(soundButton[0], true);
        show(soundButton[1], false);
        engine::Log::line("in if");
    } else {
        show(soundButton[0], false);
        show(soundButton[1], true);
        engine::Log::line("in else");
    }
    TraverseScreenScript::playMusic(0);
    buttonClickAudio = object().get<engine::AudioSource>();
    GlobalValues::TargetScore = 0;
    // One loading screen a run: after the loading scene, and on a return from a level or the map,
    // everything the bar stands for is in already.
    if (FrontEndLoaded::of(object().engine()).done) {
        if (auto* bar = loadingBarSlider.get()) bar->setFillAmount(1);
        if (auto* t = loadingPercentageText.get()) t->text = percentText(1);
        showMenuAfterLoading();
    }
}

// Rounds to the nearest whole and pads to two digits: 0.05 gives "05%", 0.426 gives "43%", 1 gives
// "100%".
std::string WelcomeUI::percentText(float fill) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02ld%%", std::lround(fill * 100.0f));
    return buf;
}

void WelcomeUI::showMenuAfterLoading() {
    // Recorded outside this component, so the next WelcomeUI goes straight to the menu.
    FrontEndLoaded::of(object().engine()).done = true;
    stopLoadingCheck = true;
    startLoadingCheck = false;
    show(loadingScreen, false);
    show(mainMenuScreen, true);
    stopLoadingCheck = false;
}

void WelcomeUI::onFrame() {
    if (startLoadingCheck) {
        if (auto* bar = loadingBarSlider.get()) {
            float fill = bar->fillAmount();
            if (fill < 1) {
                // 0.3 a second fills the bar from 0 in about 3.3 seconds, whatever the frame rate.
                bar->setFillAmount(fill + engine::Time::deltaTime() * 0.3f);
                // True while the bar is still at exactly 0, as when the first delta time is 0; the
                // bar then jumps to 0.2.
                if (std::fmod(bar->fillAmount(), 2.0f) == 0) bar->setFillAmount(bar->fillAmount() + 0.2f);
            }
            if (bar->fillAmount() >= 1) showMenuAfterLoading();
            else if (stopLoadingCheck) showMenuAfterLoading();
            if (auto* t = loadingPercentageText.get()) t->text = percentText(bar->fillAmount());
        } else {
            showMenuAfterLoading();
        }
        // Another frame is asked for only while the bar is filling; showMenuAfterLoading clears
        // the flag, which ends the chain.
        if (startLoadingCheck) wakeNextFrame();
    }
    if (object().engine().input().backPressed()) backKey();
}

void WelcomeUI::backKey() {
    if (winPreCloseActive) {
        buttonNo();
        return;
    }
    // The top-most open screen over the menu takes the key: its way out is pressed, or, when it has
    // none just now (the wheel spinning), nothing happens. With nothing open the quit window opens.
    const auto& screens = object().children();
    // Last child first, since later children are taken to lie on top. The first screen that
    // qualifies ends the walk, whether or not it had a button to press.
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        engine::SceneObject* s = it->get();
        if (!s || !s->activeSelf() || *it == mainMenuScreen || *it == loadingScreen) continue;
        auto* backdrop = s->get<engine::UiImage>();
        if (!backdrop || !backdrop->enabled() || !backdrop->raycastTarget) continue;  // decorations
        if (*it == tutorialScreen) {  // in the menu the tutorial is only read: the key closes it
            PlayAudioClip();
            s->setActive(false);
            return;
        }
        if (engine::UiButton* b = cancelButtonIn(*s)) b->click();
        return;
    }
    quitGameButton();
}

void WelcomeUI::PlayAudioClip() {
    if (!TraverseScreenScript::isMusic) return;
    if (auto* a = buttonClickAudio.get()) a->playOneShot();
}

void WelcomeUI::playGameButton() {
    PlayAudioClip();
    show(levelSelectionScreen, true);
    show(mainMenuScreen, false);
}

// Unlike playGameButton, this leaves the main menu shown under the list.
void WelcomeUI::levelSelectionButton() {
    PlayAudioClip();
    show(levelSelectionScreen, true);
}

void WelcomeUI::levelSelectionBackButton() {
    PlayAudioClip();
    show(levelSelectionScreen, false);
    show(mainMenuScreen, true);
}

void WelcomeUI::themeSelectionBackButton() {
    PlayAudioClip();
    show(mainMenuScreen, true);
}

void WelcomeUI::giftMenuFun() {
    PlayAudioClip();
    show(spinWheelScreen, true);
}

void WelcomeUI::giftMenuBackFun() {
    PlayAudioClip();
    show(spinWheelScreen, false);
}

void WelcomeUI::tutorialButton() {
    PlayAudioClip();
    show(tutorialScreen, true);
}

void WelcomeUI::moreGamesButton() {
    PlayAudioClip();
    if (!ProductInfo::MoreGamesUrl.empty()) engine::Device::openUrl(ProductInfo::MoreGamesUrl);
}

void WelcomeUI::buttonRate() {
    PlayAudioClip();
    engine::Device::openUrl(ProductInfo::RateMeUrl);
}

void WelcomeUI::shareGameButton() {
    PlayAudioClip();
    ShareRequest()
        .SetTitle(ProductInfo::gameName)
        .SetSubject("Have fun playing this game")
        .SetText(ProductInfo::shareGameText + ProductInfo::RateMeUrl)
        .Share();
}

// Belongs to the button shown while sound is on, so it turns sound off. The click comes first
// because PlayAudioClip is silent once isMusic is false.
void WelcomeUI::SoundOnButton() {
    PlayAudioClip();
    show(soundButton[1], true);
    show(soundButton[0], false);
    if (engine::SceneObject* s = object().engine().find("SoundEff"))
        if (auto* a = s->get<engine::AudioSource>()) a->setMute(true);
    TraverseScreenScript::isMusic = false;
    engine::Prefs::current().setInt(PlayerInfo::SOUND_KEY, 0);
}

// The reverse of SoundOnButton: the click call runs while isMusic is still false, so switching
// sound on is itself silent.
void WelcomeUI::SoundOffButton() {
    PlayAudioClip();
    show(soundButton[0], true);
    show(soundButton[1], false);
    if (engine::SceneObject* s = object().engine().find("SoundEff"))
        if (auto* a = s->get<engine::AudioSource>()) a->setMute(false);
    TraverseScreenScript::isMusic = true;
    engine::Prefs::current().setInt(PlayerInfo::SOUND_KEY, 1);
}

void WelcomeUI::quitGameButton() {
    PlayAudioClip();
    // A second call while the window is open closes it, so the button works as a toggle.
    if (winPreCloseActive) {
        closeQuitWindow();
        return;
    }
    winPreCloseActive = true;
    show(windowPreClose, true);
    show(mainMenuScreen, false);
    enableUIButtons();
}

void WelcomeUI::closeQuitWindow() {
    winPreCloseActive = false;
    show(windowPreClose, false);
    show(mainMenuScreen, true);
    disableUIButtons();
}

void WelcomeUI::buttonNo() {
    PlayAudioClip();
    closeQuitWindow();
}

// Hides the buttons first, so that each opening of the window starts without them. The advert call
// also comes before revealQuitButtons looks at what is ready.
void WelcomeUI::enableUIButtons() {
    disableUIButtons();
    if (gm) gm->watchSkipableVideoAd();
    startRoutine(revealQuitButtons());
}

engine::Routine WelcomeUI::revealQuitButtons() {
    // Readiness is read once, before the wait: the buttons come after 1 second with an advert
    // ready, otherwise after a wait of 0.
    const bool adReady = gm && (gm->isInterstitialAdvertReady() || gm->isVideoAdvertReady());
    co_await engine::wait_seconds(adReady ? 1.0f : 0.0f);
    // The player may have closed the window again meanwhile.
    if (winPreCloseActive) show(quitButtonUI, true);
}

void WelcomeUI::disableUIButtons() { show(quitButtonUI, false); }

void WelcomeUI::buttonYes() { startRoutine(quitAfterClick()); }

// Waits for the time playClick returns, then destroys the music player before asking to quit; the
// other way round, the program could end before the sound switch is stored.
engine::Routine WelcomeUI::quitAfterClick() {
    co_await engine::wait_seconds(playClick(buttonClickAudio.get()));
    // Quitting ends the music player, which is what stores the sound switch for the next start.
    if (auto* t = TraverseScreenScript::traverScreen.get()) object().engine().destroy(&t->object());
    engine::Device::quit();
}
