#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/ObjectRef.h"
#include "platform/ui/UiText.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ProcessState.h"

// The menu's panel through which a player in the consent region changes the ads answer later.
class GDPR_Settings : public engine::Cloneable<GDPR_Settings, engine::Behaviour> {
public:
    // Static, so every instance reads and writes the same value and it outlives any single panel.
    // consentCheck and isEUCountry belong to the object instead and start at 0 with each new one.
    static inline int32_t NPA = 0;
    static constexpr std::string_view NPAKey = "NPA";
    int32_t consentCheck = 0;
    static constexpr std::string_view consentCheckKey = "consentCheck";
    std::string privacyPolicyUrl;
    int32_t isEUCountry = 0;
    static constexpr std::string_view isEUCountryKey = "isEUCountry";
    engine::ObjectRef personalizedAdsButton;
    engine::ObjectRef personalizedAdsMenu;
    // The answer in force, shown on the panel.
    engine::Ref<engine::UiText> currentChoiceText;

    GDPR_Settings();

    void bindMethods() override;
    void onCreate() override;

    void personalizedAdsButtonFun();
    void yesPersonalizedAds();
    void noPersonalizeAds();
    void privacyPolicy();

    void references(engine::RefVisitor& v) override;

    static constexpr const char* kNotChosenText = "You have not chosen yet.";
    static constexpr const char* kPersonalisedText = "Now: ads picked for your interests.";
    static constexpr const char* kNotPersonalisedText = "Now: ads not picked for your interests.";

private:
    void showChoice();

    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(GDPR_Settings::NPA)};
};
