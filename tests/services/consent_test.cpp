#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Device.h"
#include "platform/WebClient.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "scenes/ConsentScene.h"
#include "services/GDPR_Implementation.h"
#include "services/GDPR_Settings.h"
#include "shell/Settings.h"
#include "shell/TraverseScreenScript.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// A one-thread HTTP server on 127.0.0.1 with a few canned answers, stopped by its destructor.
class LoopbackServer {
public:
    LoopbackServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int hits(const std::string& path) {
        std::lock_guard lock(m_);
        return hits_[path];
    }

private:
    static std::string answer(const std::string& path, bool& slow) {
        auto json = [](const char* code) {
            return std::string("{\"status\":\"success\",\"country\":\"X\",\"countryCode\":\"") + code +
                   "\",\"region\":\"R\",\"query\":\"127.0.0.1\"}";
        };
        if (path == "/de") return json("DE");
        if (path == "/gr") return json("GR");
        if (path == "/gb") return json("GB");
        if (path == "/us") return json("US");
        if (path == "/last") return "{\"status\":\"success\",\"countryCode\":\"DE\"}";
        if (path == "/nomember") return "rate limit reached, try again later";
        if (path == "/slow") slow = true;
        if (path == "/huge") return "{\"pad\":\"" + std::string(200 * 1024, 'x') + "\",\"countryCode\":\"DE\",\"a\":1}";
        return "";
    }
    void run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            char buf[2048];
            ssize_t n = recv(c, buf, sizeof buf - 1, 0);
            std::string req(buf, n > 0 ? size_t(n) : 0);
            const size_t sp = req.find(' '), sp2 = req.find(' ', sp + 1);
            const std::string path = sp == std::string::npos ? "" : req.substr(sp + 1, sp2 - sp - 1);
            {
                std::lock_guard lock(m_);
                ++hits_[path];
            }
            bool slow = false;
            const std::string body = answer(path, slow);
            for (int i = 0; slow && i < 100 && !stop_; ++i) std::this_thread::sleep_for(10ms);
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                     std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
            send(c, head.data(), head.size(), MSG_NOSIGNAL);
            for (size_t off = 0; off < body.size() && !stop_;) {
                ssize_t w = send(c, body.data() + off, body.size() - off, MSG_NOSIGNAL);
                if (w <= 0) break;
                off += size_t(w);
            }
            close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::map<std::string, int> hits_;
};

struct ConsentTest : ::testing::Test {
    LoopbackServer server;
    MemoryPrefs prefs;
    Engine eng;
    Settings saved = Settings::current();

    void SetUp() override {
        Prefs::setCurrent(&prefs);
        GDPR_Implementation::NPA = 0;
        eng.registerScene(0, {"consent"}, buildConsentScene);
        eng.registerScene(1, {"loading"}, [](Engine& e) { e.create("LoadingMarker"); });
        // A short client time-out keeps the slow case quick; the default is 5 s.
        WebClient::of(eng).timeoutMs = 400;
    }
    void TearDown() override {
        TraverseScreenScript::traverScreen = {};
        Settings::current() = saved;
        Prefs::setCurrent(nullptr);
        Device::openedUrls.clear();
    }
    void start(const std::string& path) {
        Settings::current().webSiteURL = path.empty() ? "" : server.url(path);
        eng.loadSceneNow(0);
    }
    bool asking() const {
        SceneObject* c = eng.find("ConsentUI");
        return c && c->activeInHierarchy();
    }
    int sceneIndex() const { return eng.activeScene()->index; }
    // Steps frames (1/60 s of game time each) while the request runs in real time, up to a bound.
    void runUntilSettled() {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until && sceneIndex() == 0 && !asking()) {
            eng.frame(1.0f / 60);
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
        int storedCheck, storedEU;
    };
    // Inside the consent list the question waits for an answer before anything is settled.
    const Case cases[] = {
        {"/de", true, "Country Code: DE", 0, 1},
        {"/gr", true, "Country Code: GR", 0, 1},
        {"/gb", true, "Country Code: GB", 0, 1},
        {"/us", false, "Country Code: US", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MemoryPrefs fresh;
        Prefs::setCurrent(&fresh);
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
        EXPECT_EQ(server.hits(c.path), 1);
        TraverseScreenScript::traverScreen = {};
        Prefs::setCurrent(&prefs);
    }
}

TEST_F(ConsentTest, AnswersStoreTheChoiceAndGoOn) {
    for (bool personalised : {true, false}) {
        SCOPED_TRACE(personalised);
        MemoryPrefs fresh;
        Prefs::setCurrent(&fresh);
        start("/de");
        runUntilSettled();
        ASSERT_TRUE(asking());
        SceneObject* button = eng.find(personalised ? "YesButton" : "NoButton");
        ASSERT_NE(button, nullptr);
        button->get<UiButton>()->click();
        eng.frame(1.0f / 60);
        EXPECT_EQ(sceneIndex(), 1);
        EXPECT_EQ(GDPR_Implementation::NPA, personalised ? 0 : 1);
        EXPECT_EQ(fresh.getInt("NPA", -1), personalised ? 0 : 1);
        EXPECT_EQ(fresh.getInt("consentCheck", 0), 1);
        TraverseScreenScript::traverScreen = {};
        Prefs::setCurrent(&prefs);
    }
}

TEST_F(ConsentTest, NoUsableAnswerIsTriedTwiceThenGoesOnStoringNothing) {
    // The code as the last item is never examined; the cut-off huge answer has no code in its first 64 KiB.
    // The slow one goes last: the server answers one connection at a time.
    for (const char* path : {"/empty", "/nomember", "/last", "/huge", "/slow"}) {
        SCOPED_TRACE(path);
        MemoryPrefs fresh;
        Prefs::setCurrent(&fresh);
        Log::Capture log;
        start(path);
        runUntilSettled();
        eng.frame(1.0f / 60);
        EXPECT_EQ(sceneIndex(), 1);
        EXPECT_FALSE(fresh.hasKey("consentCheck"));
        EXPECT_FALSE(fresh.hasKey("isEUCountry"));
        EXPECT_EQ(log.count("noConnection,waiting for connection"), 2u);
        EXPECT_EQ(log.count("req again text data"), 1u);
        if (std::string(path) != "/slow") {
            EXPECT_EQ(server.hits(path), 2);
        }
        TraverseScreenScript::traverScreen = {};
        Prefs::setCurrent(&prefs);
    }
}

TEST_F(ConsentTest, WithoutALookUpServiceEveryoneIsAsked) {
    start("");
    EXPECT_TRUE(asking());
    EXPECT_EQ(prefs.getInt("isEUCountry", 0), 1);
    EXPECT_FALSE(prefs.hasKey("consentCheck"));
}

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
    while (!(huge->done && file->done && refused->done) && std::chrono::steady_clock::now() < until) {
        eng.frame(1.0f / 60);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(huge->done && file->done && refused->done);
    EXPECT_TRUE(huge->truncated);
    EXPECT_EQ(huge->body.size(), WebClient::kMaxBodyBytes);
    for (auto* r : {file.get(), refused.get()}) {
        EXPECT_TRUE(r->body.empty()) << r->url;
        EXPECT_FALSE(r->error.empty()) << r->url;
    }
    EXPECT_EQ(web.inFlight(), 0u);
}

TEST(ConsentParsing, CodeIsTheQuotedTextAfterTheKey) {
    EXPECT_EQ(GDPR_Implementation::getRequiredDataString("\"countryCode\":\"DE\"", "\"countryCode\":"), "\"DE\"");
    EXPECT_EQ(GDPR_Implementation::getRequiredDataString("{\"countryCode\":\"DE\":x", "\"countryCode\":"), "\"DE\"");
    EXPECT_TRUE(GDPR_Implementation::checkEUCountries("GR"));
    EXPECT_FALSE(GDPR_Implementation::checkEUCountries("de"));
}

TEST(ConsentSettings, PanelOnlyForTheConsentRegionAndEitherChoiceSettles) {
    for (int eu : {0, 1}) {
        MemoryPrefs prefs;
        Prefs::setCurrent(&prefs);
        prefs.setInt("isEUCountry", eu);
        Engine eng;
        SceneObject& button = eng.create("Button");
        SceneObject& menu = eng.create("Menu");
        SceneObject& host = eng.create("Host", nullptr);
        host.setActive(false);
        auto& s = host.add<GDPR_Settings>();
        s.personalizedAdsButton = button.ref();
        s.personalizedAdsMenu = menu.ref();
        host.setActive(true);
        EXPECT_EQ(button.activeSelf(), eu == 1);
        EXPECT_FALSE(menu.activeSelf());
        s.personalizedAdsButtonFun();
        EXPECT_TRUE(menu.activeSelf());
        s.noPersonalizeAds();
        EXPECT_FALSE(menu.activeSelf());
        EXPECT_EQ(GDPR_Implementation::NPA, 1);
        EXPECT_EQ(prefs.getInt("NPA", -1), 1);
        EXPECT_EQ(prefs.getInt("consentCheck", 0), 1);
        s.yesPersonalizedAds();
        EXPECT_EQ(GDPR_Implementation::NPA, 0);
        Prefs::setCurrent(nullptr);
    }
}
