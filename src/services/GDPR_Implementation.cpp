#include "services/GDPR_Implementation.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/device/Device.h"
#include "platform/net/WebClient.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"
#include "session/Settings.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Engine.h"

using engine::Log;
using engine::Prefs;

const std::array<std::string_view, 34> GDPR_Implementation::countriesList = {
    "BE", "EL", "LT", "PT", "BG", "ES", "LU", "RO", "CZ", "FR", "HU", "SI", "DK", "HR", "MT", "SK", "DE",
    "IT", "NL", "FI", "EE", "CY", "AT", "SE", "IE", "LV", "PL", "UK", "CH", "NO", "IS", "LI", "GB", "GR"};

GDPR_Implementation::GDPR_Implementation()
    : webSiteURL(Settings::current().webSiteURL), privacyPolicyUrl(Settings::current().privacyPolicyUrl) {}

void GDPR_Implementation::references(engine::RefVisitor& v) {
    v(loadingUI, consentUI, message);
}

void GDPR_Implementation::bindMethods() {
    bindMethod("yesPersonalizedAds", [this] { yesPersonalizedAds(); });
    bindMethod("noPersonalizeAds", [this] { noPersonalizeAds(); });
    bindMethod("privacyPolicy", [this] { privacyPolicy(); });
}

void GDPR_Implementation::onCreate() {
    engine::Device::keepScreenOn();
    Prefs& p = Prefs::current();
    NPA = p.getInt(NPAKey, 0);
    consentCheck = p.getInt(consentCheckKey, 0);
    isEUCountry = p.getInt(isEUCountryKey, 0);
    if (consentCheck != 0) {
        object().engine().loadScene(1);
        return;
    }
    // Until the country is known to be outside the consent region, or the player has answered, nobody has
    // agreed to personalised ads: requests ask for non-personalised ones (held in memory, never stored).
    NPA = 1;
    // With no look-up address the web client answers empty at once: the usual retry, then on.
    if (webSiteURL.empty()) Log::line("no country look-up configured");
    startRoutine(fetchUserCountry());
}

void GDPR_Implementation::askForConsent() {
    if (auto* l = loadingUI.get()) l->setActive(false);
    if (auto* c = consentUI.get()) c->setActive(true);
    isEUCountry = 1;
    Prefs::current().setInt(isEUCountryKey, 1);
}

engine::Routine GDPR_Implementation::fetchUserCountry() {
    auto request = engine::WebClient::of(object().engine()).get(webSiteURL);
    while (!request->done) co_await engine::next_frame();
    if (!request->error.empty()) Log::line("web request failed: " + request->error);

    const std::string& body = request->body;
    if (body.empty()) {
        noAnswer();
        co_return;
    }
    items.clear();
    for (size_t from = 0;;) {
        const size_t comma = body.find(',', from);
        items.push_back(body.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    Log::line("going with old method");
    // The member is read from the parsed answer, wherever it stands and however the service spaces it.
    countryName = countryCodeOf(body);
    if (countryName.empty()) {
        // An answer without a usable code (an error page of the service, say) counts as no answer.
        noAnswer();
        co_return;
    }
    if (auto* m = message.get()) m->text = "Country Code: " + countryName;
    if (checkEUCountries(countryName)) {
        askForConsent();
        // Settled only once the player answers: leaving without an answer asks again next time,
        // instead of going on with personalised ads nobody agreed to.
    } else {
        NPA = Prefs::current().getInt(NPAKey, 0);
        object().engine().loadScene(1);
        consentCheck = 1;
        Prefs::current().setInt(consentCheckKey, consentCheck);
    }
    Log::line(countryName);
}

std::string GDPR_Implementation::countryCodeOf(const std::string& body) {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return {};
    const auto member = json.find("countryCode");
    if (member == json.end() || !member->is_string()) return {};
    std::string code = member->get<std::string>();
    const bool twoLetters = code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
                                return c >= 'A' && c <= 'Z';
                            });
    return twoLetters ? code : std::string();
}

void GDPR_Implementation::noAnswer() {
    networkCount += 1;
    Log::line("noConnection,waiting for connection");
    if (networkCount < 2) startRoutine(waitForSomeTime());
    else object().engine().loadScene(1);
}

engine::Routine GDPR_Implementation::waitForSomeTime() {
    co_await engine::wait_seconds(0.2f);
    Log::line("req again text data");
    startRoutine(fetchUserCountry());
}

std::string GDPR_Implementation::getRequiredDataString(const std::string& data, std::string_view key) {
    const size_t at = data.find(key);
    std::string rest = at == std::string::npos ? std::string() : data.substr(at + key.size());
    const size_t colon = rest.find(':');
    if (colon != std::string::npos) rest.resize(colon);
    return rest;
}

bool GDPR_Implementation::checkEUCountries(const std::string& code) {
    return std::find(countriesList.begin(), countriesList.end(), code) != countriesList.end();
}

void GDPR_Implementation::yesPersonalizedAds() {
    NPA = 0;
    Prefs::current().setInt(NPAKey, 0);
    Prefs::current().setInt(consentCheckKey, 1);
    object().engine().loadScene(1);
}

void GDPR_Implementation::noPersonalizeAds() {
    NPA = 1;
    Prefs::current().setInt(NPAKey, 1);
    Prefs::current().setInt(consentCheckKey, 1);
    object().engine().loadScene(1);
}

void GDPR_Implementation::privacyPolicy() { engine::Device::openUrl(privacyPolicyUrl); }
