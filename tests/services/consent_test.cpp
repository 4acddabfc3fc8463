/*
 * Runs the consent scene against a loopback server and checks which way it goes, to the question
 * or on to scene 1, and what each way leaves in Prefs and in GDPR_Implementation::NPA. start()
 * points the shared web address at a server path and loads scene 0, runUntilSettled() steps frames
 * until one of the two outcomes, and one more frame lets a requested scene load land before the
 * checks. The web address, NPA and traverScreen are static and outlive a case, so looped cases put
 * in a new store and clear traverScreen. The web client, country code and settings panel tests
 * load no scene.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "../support/FreshProcess.h"
#include "../support/LoopbackServer.h"
#include "platform/device/Device.h"
#include "platform/net/WebClient.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"
#include "scenes/ConsentScene.h"
#include "services/GDPR_Implementation.h"
#include "services/GDPR_Settings.h"
#include "session/Settings.h"
#include "session/TraverseScreenScript.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

struct ConsentTest : ::testing::Test {
    // Members are destroyed in reverse order, so the engine and its requests go before the server
    // they talk to.
    LoopbackServer server;
    FreshProcess process;
    Engine eng;
    // Bound to the store the engine starts with. Tests that call setPrefs() read through the
    // reference it returns instead.
    Prefs& prefs = eng.prefs();

    void SetUp() override {
        eng.registerScene(0, {"consent"}, buildConsentScene);
        // Scene 1 needs no content of its own: the tests tell that the game went on by the active
        // scene's index.
        eng.registerScene(1, {"loading"}, [](Engine& e) { e.create("LoadingMarker"); });
        // A short client time-out keeps the slow case quick; the default is 5 s.
        WebClient::of(eng).timeoutMs = 400;
    }
    // An empty path gives an empty address, not the server's root, which is how the case without a
    // look-up address is made. The address must be set before the scene loads.
    void start(const std::string& path) {
        Settings::current().webSiteURL = path.empty() ? "" : server.url(path);
        eng.loadSceneNow(0);
    }
    // False also when there is no ConsentUI at all, as after the move to scene 1, so it can be
    // called in either scene.
    bool asking() const {
        SceneObject* c = eng.find("ConsentUI");
        return c && c->activeInHierarchy();
    }
    int sceneIndex() const { return eng.activeScene()->index; }
    // Steps frames (1/60 s of game time each) while the request runs in real time, up to a bound.
    void runUntilSettled() {
        // Reaching the bound is not a failure here; the caller's checks on the scene and the
        // question report it. Two tries that each time out at 400 ms take about 0.8 s, well inside
        // the 5 s.
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until && sceneIndex() == 0 && !asking()) {
            eng.frame(1.0f / 60);
            // The pause gives the request real time to progress; without it the loop would spin
            // through a great many frames of game time before an answer could arrive.
            std::this_thread::sleep_for(1ms);
        }
    }
    std::string message() const {
        SceneObject* m = eng.find("Message");
        return m ? m->get<UiText>()->text : "";
    }
};

}  // namespace

TEST_F(ConsentTest, CountryDecidesBetweenTheQuestionAndGoingOn) {
    struct Case {
        const char* path;
        bool asks;
        const char* shown;
        // 0 means the key must be absent, not that a 0 is stored. For /us, storedEU 0 makes the
        // check below expect the default -1, while storedCheck 1 expects a stored 1.
        int storedCheck, storedEU;
    };
    // Inside the consent list the question waits for an answer before anything is settled. The code is
    // read wherever the member stands (last, too) and however the answer is spaced.
    const Case cases[] = {
        {"/de", true, "Country Code: DE", 0, 1},
        {"/gr", true, "Country Code: GR", 0, 1},
        {"/gb", true, "Country Code: GB", 0, 1},
        {"/last", true, "Country Code: DE", 0, 1},
        {"/pretty", true, "Country Code: DE", 0, 1},
        {"/us", false, "Country Code: US", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A store per case: the isEUCountry of 1 written for /pretty would otherwise still be
        // there for /us, which expects none.
        Prefs& fresh = eng.setPrefs(std::make_unique<MemoryPrefs>());
        start(c.path);
        runUntilSettled();
        eng.frame(1.0f / 60);  // a scene load asked for lands at the end of the frame
        EXPECT_EQ(asking(), c.asks);
        EXPECT_EQ(sceneIndex(), c.asks ? 0 : 1);
        if (c.asks) {
            EXPECT_EQ(message(), c.shown);  // for the rest the scene has moved on
        }
        EXPECT_EQ(fresh.getInt("consentCheck", -1), c.storedCheck == 1 ? 1 : -1);
        EXPECT_EQ(fresh.getInt("isEUCountry", -1), c.storedEU == 1 ? 1 : -1);
        // Until the player answers, requests ask for non-personalised ads; nothing of that is stored.
        EXPECT_EQ(GDPR_Implementation::NPA, c.asks ? 1 : 0);
        EXPECT_FALSE(fresh.hasKey("NPA"));
        // A usable answer ends the look-up at the first request; compare the two hits when the
        // answer is unusable.
        EXPECT_EQ(server.hits(c.path), 1);
        TraverseScreenScript::traverScreen = {};
    }
}

TEST_F(ConsentTest, AnswersStoreTheChoiceAndGoOn) {
    for (bool personalised : {true, false}) {
        SCOPED_TRACE(personalised);
        Prefs& fresh = eng.setPrefs(std::make_unique<MemoryPrefs>());
        start("/de");
        runUntilSettled();
        ASSERT_TRUE(asking());
        SceneObject* button = eng.find(personalised ? "YesButton" : "NoButton");
        ASSERT_NE(button, nullptr);
        button->get<UiButton>()->click();
        eng.frame(1.0f / 60);
        EXPECT_EQ(sceneIndex(), 1);
        EXPECT_EQ(GDPR_Implementation::NPA, personalised ? 0 : 1);
        // The default of -1 keeps a missing key from passing as the stored 0 of a personalised
        // choice.
        EXPECT_EQ(fresh.getInt("NPA", -1), personalised ? 0 : 1);
        EXPECT_EQ(fresh.getInt("consentCheck", 0), 1);
        TraverseScreenScript::traverScreen = {};
    }
}

TEST_F(ConsentTest, NoUsableAnswerIsTriedTwiceThenGoesOnStoringNothing) {
    // The cut-off huge answer is no complete JSON; the empty code is no code.
    // The slow one goes last: the server answers one connection at a time.
    for (const char* path : {"/empty", "/nomember", "/nocode", "/huge", "/slow"}) {
        SCOPED_TRACE(path);
        Prefs& fresh = eng.setPrefs(std::make_unique<MemoryPrefs>());
        // A new capture for each path, so the counts below are of this case alone: two failed
        // tries with one repeat between them.
        Log::Capture log;
        start(path);
        runUntilSettled();
        eng.frame(1.0f / 60);
        EXPECT_EQ(sceneIndex(), 1);
        // Nothing is settled by a failed look-up. With consentCheck absent, a later start looks
        // the country up again.
        EXPECT_FALSE(fresh.hasKey("consentCheck"));
        EXPECT_FALSE(fresh.hasKey("isEUCountry"));
        EXPECT_EQ(log.count("noConnection,waiting for connection"), 2u);
        EXPECT_EQ(log.count("req again text data"), 1u);
        EXPECT_EQ(GDPR_Implementation::NPA, 1) << "an unknown country gets non-personalised ads";
        // The second try at /slow can time out while the server is still busy with the first, so
        // its hit count is not dependable.
        if (std::string(path) != "/slow") {
            EXPECT_EQ(server.hits(path), 2);
        }
        TraverseScreenScript::traverScreen = {};
    }
}

TEST_F(ConsentTest, WithoutALookUpAddressTheAnswerIsEmptyAndTheGameGoesOn) {
    Log::Capture log;
    start("");
    runUntilSettled();
    eng.frame(1.0f / 60);
    EXPECT_FALSE(asking());
    EXPECT_EQ(sceneIndex(), 1);
    // The empty address goes through the same two tries as a failed request and is not a shortcut
    // past them.
    EXPECT_EQ(log.count("noConnection,waiting for connection"), 2u);
    EXPECT_FALSE(prefs.hasKey("consentCheck"));
    EXPECT_FALSE(prefs.hasKey("isEUCountry"));
}

TEST_F(ConsentTest, WithoutTheNetworkLibraryTheLookUpFailsCleanlyAndTheGameGoesOn) {
    // Must be set before start(), since the library is opened at the first request.
    WebClient::of(eng).library = "libplumtangle-absent.so.0";
    Log::Capture log;
    start("/de");
    runUntilSettled();
    eng.frame(1.0f / 60);
    EXPECT_FALSE(asking());
    EXPECT_EQ(sceneIndex(), 1);
    EXPECT_EQ(server.hits("/de"), 0);
    EXPECT_EQ(log.count("web request failed: network unavailable"), 2u);
    EXPECT_FALSE(prefs.hasKey("consentCheck"));
    // A request that could not be sent must not stay listed as running.
    EXPECT_EQ(WebClient::of(eng).inFlight(), 0u);
}

// In a process of its own (the threadsafe style starts the test binary afresh), so no earlier test has
// opened the library already.
TEST(WebClientLibrary, IsOpenedAtTheFirstRequestNotBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Looks for the library among the files mapped into this process, as Linux lists them in
    // /proc/self/maps.
    auto mapped = [] {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.find("/libcurl.so") != std::string::npos) return true;
        return false;
    };
    // The child exits with 0 only if the library was absent after a plain frame, present after
    // get(), and the request still unfinished when get() returned. std::exit does not destroy the
    // block's locals, so the engine is not torn down with that request open.
    EXPECT_EXIT(
        {
            Engine eng;
            WebClient& web = WebClient::of(eng);
            eng.frame(1.0f / 60);
            const bool before = mapped();
            auto r = web.get("http://127.0.0.1:1/");
            std::exit(!before && mapped() && !r->done ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// One frame is enough because no request is waited for. The stored NPA of 1 has to reach the
// static flag even though the question is skipped.
TEST_F(ConsentTest, ASettledCheckSkipsTheLookUp) {
    prefs.setInt("consentCheck", 1);
    prefs.setInt("NPA", 1);
    start("/de");
    eng.frame(1.0f / 60);
    EXPECT_EQ(sceneIndex(), 1);
    EXPECT_EQ(GDPR_Implementation::NPA, 1);
    EXPECT_EQ(server.hits("/de"), 0);
}

TEST_F(ConsentTest, WebClientCutsLongAnswersAndSpeaksOnlyWebAddresses) {
    auto& web = WebClient::of(eng);
    auto huge = web.get(server.url("/huge"));
    auto file = web.get("file:///etc/hostname");
    auto refused = web.get("https://127.0.0.1:1/");  // nothing listens there
    const auto until = std::chrono::steady_clock::now() + 5s;
    // The three requests run side by side and may finish in any order, so the loop waits for all
    // of them.
    while (!(huge->done && file->done && refused->done) && std::chrono::steady_clock::now() < until) {
        eng.frame(1.0f / 60);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(huge->done && file->done && refused->done);
    EXPECT_TRUE(huge->truncated);
    // The body is cut at exactly the limit and kept, with truncated set, so a caller can tell it
    // from a complete answer.
    EXPECT_EQ(huge->body.size(), WebClient::kMaxBodyBytes);
    for (auto* r : {file.get(), refused.get()}) {
        EXPECT_TRUE(r->body.empty()) << r->url;
        EXPECT_FALSE(r->error.empty()) << r->url;
    }
    EXPECT_EQ(web.inFlight(), 0u);
}

// Only a top-level member holding two capital letters counts, in a body that is complete JSON. So
// "DEU", "de", a number, a nested member and an object without its closing brace all give an empty
// code.
TEST(ConsentParsing, CountryCodeIsTheMembersStringWhereverItStands) {
    const struct {
        const char* body;
        const char* code;
    } cases[] = {
        {R"({"countryCode":"DE"})", "DE"},
        {R"({"status":"success","countryCode":"FR"})", "FR"},
        {"{\n  \"countryCode\" : \"GB\",\n  \"x\": [1, 2]\n}", "GB"},
        {R"({"country":"Germany, Federal Republic","countryCode":"DE","region":"BE"})", "DE"},
        {R"({"countryCode":"de"})", ""},
        {R"({"countryCode":"DEU"})", ""},
        {R"({"countryCode":49})", ""},
        {R"({"countryCode":null})", ""},
        {R"({"nested":{"countryCode":"DE"}})", ""},
        {R"(["countryCode","DE"])", ""},
        {R"({"countryCode":"DE")", ""},
        {"countryCode: DE", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GDPR_Implementation::countryCodeOf(c.body), c.code) << c.body;
}

// The returned text keeps its quotes, four characters for DE, and drops what follows them.
// checkEUCountries is given the bare code and is case-sensitive.
TEST(ConsentParsing, CodeIsTheQuotedTextAfterTheKey) {
    EXPECT_EQ(GDPR_Implementation::getRequiredDataString("\"countryCode\":\"DE\"", "\"countryCode\":"), "\"DE\"");
    EXPECT_EQ(GDPR_Implementation::getRequiredDataString("{\"countryCode\":\"DE\":x", "\"countryCode\":"), "\"DE\"");
    EXPECT_TRUE(GDPR_Implementation::checkEUCountries("GR"));
    EXPECT_FALSE(GDPR_Implementation::checkEUCountries("de"));
}

TEST(ConsentSettings, PanelOnlyForTheConsentRegionAndEitherChoiceSettles) {
    for (int eu : {0, 1}) {
        Engine eng;
        Prefs& prefs = eng.prefs();
        prefs.setInt("isEUCountry", eu);
        SceneObject& button = eng.create("Button");
        SceneObject& menu = eng.create("Menu");
        SceneObject& host = eng.create("Host", nullptr);
        // The host is inactive while the behaviour is added and its handles are set. Activating it
        // then makes the behaviour read isEUCountry and set up the button and menu, with no frame
        // needed.
        host.setActive(false);
        auto& s = host.add<GDPR_Settings>();
        s.personalizedAdsButton = button.ref();
        s.personalizedAdsMenu = menu.ref();
        host.setActive(true);
        EXPECT_EQ(button.activeSelf(), eu == 1);
        EXPECT_FALSE(menu.activeSelf());
        // Called directly, this opens the menu for eu 0 as well; the region decides only whether
        // the button is there to press.
        s.personalizedAdsButtonFun();
        EXPECT_TRUE(menu.activeSelf());
        s.noPersonalizeAds();
        EXPECT_FALSE(menu.activeSelf());
        EXPECT_EQ(GDPR_Implementation::NPA, 1);
        EXPECT_EQ(prefs.getInt("NPA", -1), 1);
        EXPECT_EQ(prefs.getInt("consentCheck", 0), 1);
        s.yesPersonalizedAds();
        EXPECT_EQ(GDPR_Implementation::NPA, 0);
    }
}

TEST(ConsentSettings, ThePanelShowsTheAnswerInForceEachTimeItOpens) {
    // consentCheck is looked at before NPA: with 0/0 the panel says nothing was chosen, although
    // the same NPA of 0 reads as personalised once consentCheck is 1.
    struct {
        int consentCheck, npa;
        const char* shown;
    } stored[] = {{0, 0, GDPR_Settings::kNotChosenText},
                  {1, 0, GDPR_Settings::kPersonalisedText},
                  {1, 1, GDPR_Settings::kNotPersonalisedText}};
    for (auto c : stored) {
        Engine eng;
        Prefs& prefs = eng.prefs();
        prefs.setInt("consentCheck", c.consentCheck);
        prefs.setInt("NPA", c.npa);
        SceneObject& menu = eng.create("Menu");
        UiText& choice = eng.create("Choice", &menu).add<UiText>();
        SceneObject& host = eng.create("Host");
        host.setActive(false);
        auto& s = host.add<GDPR_Settings>();
        // The button handle is left unset here, so the behaviour has to start and open its menu
        // without one.
        s.personalizedAdsMenu = menu.ref();
        s.currentChoiceText = &choice;
        host.setActive(true);
        s.personalizedAdsButtonFun();
        EXPECT_EQ(choice.text, c.shown) << c.consentCheck << "/" << c.npa;
        // An answer given on the panel is what it shows when opened again.
        s.noPersonalizeAds();
        // The text is brought up to date on opening, so each answer is followed by another opening
        // before it is read.
        s.personalizedAdsButtonFun();
        EXPECT_EQ(choice.text, GDPR_Settings::kNotPersonalisedText);
        s.yesPersonalizedAds();
        s.personalizedAdsButtonFun();
        EXPECT_EQ(choice.text, GDPR_Settings::kPersonalisedText);
    }
}
