/*
 * Shows the stored ads answer on a menu panel and lets the player replace it. onCreate loads the
 * stored values; a new answer then goes to Prefs for later runs, to GDPR_Implementation::NPA for
 * the ad requests of this run, and to the fields here for the text on the panel.
 */
#include "services/GDPR_Settings.h"

#include "platform/device/Device.h"
#include "platform/storage/Prefs.h"
#include "services/GDPR_Implementation.h"
#include "session/Settings.h"
#include "platform/core/SceneObject.h"

using engine::Prefs;

GDPR_Settings::GDPR_Settings() : privacyPolicyUrl(Settings::current().privacyPolicyUrl) {}

void GDPR_Settings::references(engine::RefVisitor& v) {
    v(personalizedAdsButton, personalizedAdsMenu, currentChoiceText);
}

void GDPR_Settings::showChoice() {
    // consentCheck is tested first because NPA also reads 0 when nothing is stored, which would
    // otherwise show as an agreement to personalised ads.
    if (auto* t = currentChoiceText.get())
        t->text = consentCheck == 0 ? kNotChosenText : NPA == 0 ? kPersonalisedText : kNotPersonalisedText;
}

void GDPR_Settings::bindMethods() {
    bindMethod("personalizedAdsButtonFun", [this] { personalizedAdsButtonFun(); });
    bindMethod("yesPersonalizedAds", [this] { yesPersonalizedAds(); });
    bindMethod("noPersonalizeAds", [this] { noPersonalizeAds(); });
    bindMethod("privacyPolicy", [this] { privacyPolicy(); });
}

void GDPR_Settings::onCreate() {
    Prefs& p = Prefs::current();
    NPA = p.getInt(NPAKey, 0);
    consentCheck = p.getInt(consentCheckKey, 0);
    isEUCountry = p.getInt(isEUCountryKey, 0);
    // GDPR_Implementation stores 1 when it asks for consent; with nothing stored the button is
    // hidden.
    if (auto* b = personalizedAdsButton.get()) b->setActive(isEUCountry != 0);
    if (auto* m = personalizedAdsMenu.get()) m->setActive(false);
    showChoice();
}

void GDPR_Settings::personalizedAdsButtonFun() {
    showChoice();
    if (auto* m = personalizedAdsMenu.get()) m->setActive(true);
}

void GDPR_Settings::yesPersonalizedAds() {
    // This class has its own static NPA, so both are set: ad requests read the one in
    // GDPR_Implementation.
    GDPR_Implementation::NPA = 0;
    Prefs::current().setInt(NPAKey, 0);
    Prefs::current().setInt(consentCheckKey, 1);
    NPA = 0;
    consentCheck = 1;
    showChoice();
    if (auto* m = personalizedAdsMenu.get()) m->setActive(false);
}

void GDPR_Settings::noPersonalizeAds() {
    GDPR_Implementation::NPA = 1;
    Prefs::current().setInt(NPAKey, 1);
    Prefs::current().setInt(consentCheckKey, 1);
    NPA = 1;
    consentCheck = 1;
    showChoice();
    if (auto* m = personalizedAdsMenu.get()) m->setActive(false);
}

void GDPR_Settings::privacyPolicy() { engine::Device::openUrl(privacyPolicyUrl); }
