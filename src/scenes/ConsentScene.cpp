#include "scenes/ConsentScene.h"

#include "platform/core/Engine.h"
#include "platform/device/Notifications.h"
#include "platform/ui/ui.h"
#include "scenes/FrontEndUi.h"
#include "services/GDPR_Implementation.h"

using namespace engine;
using namespace frontui;

void buildConsentScene(Engine& e) {
    Notifications::of(e);
    camera(e);
    musicPlayer(e);

    SceneObject& root = cover(e, nullptr, "ConsentCanvas");
    cover(e, &root, "Background").add<UiImage>("bg_1").raycastTarget = false;
    SceneObject& loading = cover(e, &root, "LoadingUI");
    picture(e, &loading, "Logo", "logo", {0.5f, 0}, {0, 170}, {440, 220});
    turningDeco(e, &loading, "deco_sun", {0.5f, 0.5f}, {0, 40}, 150, 0.9f);
    label(e, &loading, "Wait", "Please wait...", textstyle::kHeading, {0.5f, 0.5f}, {0, 170}, {440, 60});

    SceneObject& consent = cover(e, &root, "ConsentUI");
    SceneObject& panel = dialog(e, &consent, "Consent", "Your Privacy", {470, 680}, {0, 40});
    picture(e, &panel, "Art", "consent_art", {0.5f, 0}, {0, 160}, {150, 150});
    auto& body = label(e, &panel, "Question",
                       "May we show you ads picked\nfor your interests?\n\nYou can change your answer\n"
                       "at any time from the menu.",
                       textstyle::kConsentBody, {0.5f, 0}, {0, 330}, {420, 150});
    body.bold = false;
    const ObjectRef self = root.ref();
    wideButton(e, &panel, "YesButton", "YES, PERSONALISE", "button_wide_green", {0.5f, 1}, {0, -240}, {360, 78},
               self, "yesPersonalizedAds");
    wideButton(e, &panel, "NoButton", "NO, THANK YOU", "button_wide_red", {0.5f, 1}, {0, -150}, {360, 78}, self,
               "noPersonalizeAds");
    // Clear of the panel's rim and inner line, which the link's letters crossed.
    SceneObject& privacy = node(e, &panel, "PrivacyButton", {0.5f, 1}, {0, -82}, {260, 40});
    privacy.add<UiButton>().bind(self, "privacyPolicy");
    label(e, &privacy, "Label", "Privacy Policy", textstyle::kLink, {0.5f, 0.5f}, {0, 0}, {260, 40});
    consent.setActive(false);

    auto& country = label(e, &root, "Message", "", textstyle::kFootnote, {0.5f, 1}, {0, -24}, {400, 30});
    country.bold = false;

    auto& gdpr = root.add<GDPR_Implementation>();
    gdpr.loadingUI = loading.ref();
    gdpr.consentUI = consent.ref();
    gdpr.message = &country;
}
