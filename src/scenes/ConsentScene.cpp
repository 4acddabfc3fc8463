/*
 * Builds the consent scene: a loading view, a privacy dialog that starts hidden, and a message
 * line, all under one root object. GDPR_Implementation sits on that root and receives references
 * to all three. The dialog's buttons reach the root by method name, so the strings here must match
 * the names registered there.
 */
#include "scenes/ConsentScene.h"

#include "platform/core/Engine.h"
#include "platform/device/Notifications.h"
#include "platform/ui/ui.h"
#include "scenes/SceneBasics.h"
#include "scenes/UiBuilder.h"
#include "services/GDPR_Implementation.h"

using namespace engine;
using namespace palette;

void buildConsentScene(Engine& e) {
    UiBuilder ui{e};
    Notifications::of(e);
    buildMenuCamera(e);
    buildMusicPlayer(e);

    SceneObject& root = ui.cover(nullptr, "ConsentCanvas");
    // The background covers the whole screen and must not become the pointer's hit target.
    ui.cover(&root, "Background").add<UiImage>("bg_1").raycastTarget = false;
    SceneObject& loading = ui.cover(&root, "LoadingUI");
    ui.image(&loading, "Logo", "logo", {0.5f, 0}, {0, 170}, {440, 220});
    ui.turningImage(&loading, "deco_sun", {0.5f, 0.5f}, {0, 40}, 150, 0.9f);
    ui.label(&loading, "Wait", "Please wait...", textstyle::kHeading, {0.5f, 0.5f}, {0, 170}, {440, 60});

    SceneObject& consent = ui.cover(&root, "ConsentUI");
    SceneObject& panel = ui.dialog(&consent, "Consent", "Your Privacy", {470, 680}, {0, 40});
    ui.image(&panel, "Art", "consent_art", {0.5f, 0}, {0, 160}, {150, 150});
    auto& body = ui.label(&panel, "Question",
                          "May we show you ads picked\nfor your interests?\n\nYou can change your answer\n"
                          "at any time from the menu.",
                          textstyle::kConsentBody, {0.5f, 0}, {0, 330}, {420, 150});
    body.bold = false;
    // The buttons hold a reference to the root object, so they can be bound before the component
    // is added to it at the end.
    const ObjectRef self = root.ref();
    ui.button(&panel, "YesButton", "YES, PERSONALISE", "button_wide_green", {0.5f, 1}, {0, -240}, {360, 78},
              {self, "yesPersonalizedAds"});
    // The two answers sit 90 units apart and are 78 high, which leaves a gap of 12.
    ui.button(&panel, "NoButton", "NO, THANK YOU", "button_wide_red", {0.5f, 1}, {0, -150}, {360, 78},
              {self, "noPersonalizeAds"});
    // Clear of the panel's rim and inner line, which the link's letters crossed.
    SceneObject& privacy = ui.area(&panel, "PrivacyButton", {0.5f, 1}, {0, -82}, {260, 40});
    privacy.add<UiButton>().bind(self, "privacyPolicy");
    ui.label(&privacy, "Label", "Privacy Policy", textstyle::kLink, {0.5f, 0.5f}, {0, 0}, {260, 40});
    // Hidden only after its children are built; until it is activated through `consentUI`, the
    // loading view shows alone.
    consent.setActive(false);

    auto& country = ui.label(&root, "Message", "", textstyle::kFootnote, {0.5f, 1}, {0, -24}, {400, 30});
    country.bold = false;

    // Added last, when the objects it refers to exist.
    auto& gdpr = root.add<GDPR_Implementation>();
    gdpr.loadingUI = loading.ref();
    gdpr.consentUI = consent.ref();
    gdpr.message = &country;
}
