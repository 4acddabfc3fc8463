#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ObjectRef.h"
#include "platform/scene.h"

// The menu's panel through which a player in the consent region changes the ads answer later.
class GDPR_Settings : public engine::Cloneable<GDPR_Settings, engine::Behaviour> {
public:
    static inline int32_t NPA = 0;
    static constexpr std::string_view NPAKey = "NPA";
    int32_t consentCheck = 0;
    static constexpr std::string_view consentCheckKey = "consentCheck";
    std::string privacyPolicyUrl;
    int32_t isEUCountry = 0;
    static constexpr std::string_view isEUCountryKey = "isEUCountry";
    engine::ObjectRef personalizedAdsButton;
    engine::ObjectRef personalizedAdsMenu;

    GDPR_Settings();

    void onCreate() override;

    void personalizedAdsButtonFun();
    void yesPersonalizedAds();
    void noPersonalizeAds();
    void privacyPolicy();

    void remap(const engine::RefRemap& m) override;
};
