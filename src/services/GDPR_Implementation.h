#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ObjectRef.h"
#include "platform/ui/UiText.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ProcessState.h"

namespace engine {
struct WebRequest;
}

// The first scene's behaviour: looks the player's country up once and, inside the consent region,
// asks whether ads may be personalised before the game goes on to the loading scene.
class GDPR_Implementation : public engine::Cloneable<GDPR_Implementation, engine::Behaviour> {
public:
    static inline int32_t NPA = 0;
    static constexpr std::string_view NPAKey = "NPA";
    int32_t consentCheck = 0;
    static constexpr std::string_view consentCheckKey = "consentCheck";
    int32_t networkCount = 0;
    int32_t isEUCountry = 0;
    static constexpr std::string_view isEUCountryKey = "isEUCountry";
    engine::ObjectRef loadingUI;
    engine::ObjectRef consentUI;
    std::string webSiteURL;
    std::string privacyPolicyUrl;
    std::vector<std::string> items;
    std::string countryName;
    static const std::array<std::string_view, 34> countriesList;
    engine::Ref<engine::UiText> message;

    GDPR_Implementation();

    void bindMethods() override;
    void onCreate() override;

    void yesPersonalizedAds();
    void noPersonalizeAds();
    void privacyPolicy();

    engine::Routine fetchUserCountry();
    engine::Routine waitForSomeTime();
    static std::string getRequiredDataString(const std::string& data, std::string_view key);
    static bool checkEUCountries(const std::string& countryCode);
    // The "countryCode" member of a JSON answer when it is two capital letters, else "".
    static std::string countryCodeOf(const std::string& body);

    void references(engine::RefVisitor& v) override;

private:
    void noAnswer();
    void askForConsent();

    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(GDPR_Implementation::NPA)};
};
