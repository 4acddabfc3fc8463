// Record and replay through the game binary: a replay reproduces the recorded run's report, level
// file and preferences without the network; bad recordings are refused with exit status 2.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/GameProcess.h"
#include "../support/LoopbackServer.h"
#include "platform/core/Engine.h"
#include "platform/replay/Recording.h"
#include "platform/ui/UiRect.h"
#include "platform/net/WebClient.h"
#include "scenes/Scenes.h"
#include "app/CommandLine.h"

namespace fs = std::filesystem;

namespace {

using game_process::run;

std::string slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every stored preference, one "key type value" line each in key order.
std::string prefsDump(const fs::path& db) {
    sqlite3* h = nullptr;
    std::string out;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT key, type, quote(value) FROM prefs ORDER BY key", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < 3; ++c) out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + (c < 2 ? " " : "\n");
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(h);
    return out;
}

std::string prefValue(const std::string& dump, const std::string& key) {
    std::istringstream in(dump);
    for (std::string k, t, v; in >> k >> t >> v;)
        if (k == key) return v;
    return "<none>";
}

struct RecordingTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("plumtangle-recording-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Replays `file` into a fresh data folder named `name`; the exit status.
    int replay(const fs::path& file, const std::string& name, std::string* log = nullptr) {
        int status = -1;
        const std::string out = run("--headless --replay " + file.string() + " --data-dir " + (dir / name).string() +
                                        " --report " + (dir / (name + ".json")).string() + " --screenshot " +
                                        (dir / (name + ".png")).string(),
                                    status);
        if (log) *log = out;
        return status;
    }
    void expectSameRun(const std::string& a, const std::string& b) {
        EXPECT_EQ(slurp(dir / (a + ".json")), slurp(dir / (b + ".json")));
        EXPECT_EQ(slurp(dir / a / "DataFile" / "MapData.dat"), slurp(dir / b / "DataFile" / "MapData.dat"));
        EXPECT_EQ(prefsDump(dir / a / "prefs.db"), prefsDump(dir / b / "prefs.db"));
        EXPECT_EQ(slurp(dir / (a + ".png")), slurp(dir / (b + ".png")));
    }
};

TEST_F(RecordingTest, AutoplayedFullFlowReplaysToTheSameReportLevelFileAndPreferences) {
    std::string log;
    int status = -1;
    {
        // A consent-region player: the look-up answer is part of the recording.
        LoopbackServer geo;
        std::ofstream(dir / "settings.toml") << "webSiteURL = \"" << geo.url("/de") << "\"\n";
        log = run("--headless --autoplay --seed 11 --seconds 300 --settings " + (dir / "settings.toml").string() +
                      " --data-dir " + (dir / "rec").string() + " --report " + (dir / "rec.json").string() +
                      " --screenshot " + (dir / "rec.png").string() + " --record " + (dir / "run.rec").string(),
                  status);
        ASSERT_EQ(status, 0) << log;
        ASSERT_EQ(geo.hits("/de"), 1);
    }
    ASSERT_NE(slurp(dir / "rec.json").find("\"outcome\": \"won\""), std::string::npos) << slurp(dir / "rec.json");
    // The server is gone: the replay has only the recording to go on.
    ASSERT_EQ(replay(dir / "run.rec", "rep", &log), 0) << log;
    expectSameRun("rec", "rep");
    EXPECT_EQ(prefValue(prefsDump(dir / "rep" / "prefs.db"), "isEUCountry"), "1");
}

TEST_F(RecordingTest, WindowStyleSessionWithUnevenFramesFocusLossAndSlowAnswerReplaysIdentically) {
    // Where the consent screen's "no" button sits in the headless window.
    engine::Vec2 no{};
    {
        engine::Engine e;
        registerAllScenes(e);
        engine::WebClient::of(e);
        e.loadSceneNow(0);
        for (int i = 0; i < 3; ++i) e.frame(1.0f / 60);
        engine::SceneObject* b = nullptr;
        for (engine::SceneObject* o : e.liveObjects())
            if (!o->isTemplate() && o->name() == "NoButton") b = o;
        ASSERT_NE(b, nullptr);
        // The question shows once the look-up has answered: shown here by hand to be laid out.
        for (engine::SceneObject* o = b; o; o = o->parent()) o->setActive(true);
        e.frame(1.0f / 60);
        const engine::RectF r = b->get<engine::UiRect>()->screenRect();
        no = {r.x + r.w / 2, r.y + r.h / 2};
    }
    // A session as a window delivers it: frame times that wander, a drag cut short when the window
    // loses focus, a look-up answered a second and a half after it was asked, then a tap on "no".
    // The address has no server: a replay that went to the network would not find the player in
    // the consent region.
    const fs::path file = dir / "window.rec";
    {
        engine::Recording rec;
        engine::Recording::Header h;
        h.game = CommandLine::version();
        h.seed = 5;
        h.settings = "webSiteURL = \"http://127.0.0.1:9/de\"\n";
        ASSERT_EQ(rec.startRecording(file.string(), h), "");
        const float dts[] = {0.0167f, 0.0211f, 0.0123f, 0.0334f, 0.0159f, 0.0171f};
        engine::Input in;
        for (uint64_t f = 0; f < 420; ++f) {
            in.beginFrame();
            if (f == 97) in.scriptDown({200, 300});
            if (f == 101) in.scriptMove({230, 340});
            if (f == 106) in.scriptMove({262, 351});
            if (f == 111) in.setState({false, true, false, false, false, 0, {262, 351}});  // focus lost mid-drag
            if (f == 300) in.scriptDown(no);
            if (f == 307) in.scriptUp();
            float dt = dts[f % 6];
            rec.frame(f, dt, in, {0, 0, 540, 960});
            if (f == 0) rec.tick(f, 639000000000000000ull);  // the date the menu would read
            if (f == 90) {
                engine::WebRequest answer;
                answer.url = "http://127.0.0.1:9/de";
                answer.status = 200;
                answer.body = "{\"status\":\"success\",\"countryCode\":\"DE\"}";
                answer.done = true;
                rec.webAnswer(f, answer);
            }
        }
        rec.finish(420, 7.25);
    }
    std::string log;
    ASSERT_EQ(replay(file, "one", &log), 0) << log;
    ASSERT_EQ(replay(file, "two", &log), 0) << log;
    expectSameRun("one", "two");
    const std::string prefs = prefsDump(dir / "one" / "prefs.db");
    EXPECT_EQ(prefValue(prefs, "isEUCountry"), "1") << "the recorded answer placed the player";
    EXPECT_EQ(prefValue(prefs, "consentCheck"), "1") << "the recorded tap answered the question";
    EXPECT_EQ(prefValue(prefs, "NPA"), "1");
    const std::string report = slurp(dir / "one.json");
    EXPECT_NE(report.find("\"frames\": 420,"), std::string::npos) << report;
    EXPECT_NE(report.find("\"wall_seconds\": 7.250,"), std::string::npos) << report;
}

// Keys and pad buttons go on file beside the pointer and come back frame for frame: held, pressed in
// that frame, and whether they lead.
TEST_F(RecordingTest, NavigationKeysReplayFrameForFrame) {
    const fs::path file = dir / "keys.rec";
    using I = engine::Input;
    std::vector<I::NavState> seen;
    {
        engine::Recording rec;
        engine::Recording::Header h;
        h.game = CommandLine::version();
        ASSERT_EQ(rec.startRecording(file.string(), h), "");
        I in;
        for (uint64_t f = 0; f < 40; ++f) {
            in.beginFrame();
            if (f == 3) in.scriptNavDown(I::NavDown);
            if (f == 5) in.scriptNavDown(I::NavAction | I::NavRight);
            if (f == 9) in.scriptNavUp(I::NavDown | I::NavRight);
            if (f == 20) in.scriptNavUp(I::NavAction);
            if (f == 30) in.scriptDown({10, 10});  // the mouse takes over
            if (f == 31) in.scriptNavDown(I::NavPause);
            float dt = 1.0f / 60;
            rec.frame(f, dt, in, {0, 0, 540, 960});
            seen.push_back(in.navState());
        }
        rec.finish(40, 1.0);
    }
    ASSERT_NE(slurp(file).find(" keys "), std::string::npos);
    engine::Recording rec;
    engine::Recording::Header h;
    bool wrong = false;
    ASSERT_EQ(rec.startReplay(file.string(), CommandLine::version(), h, wrong), "");
    I in;
    for (uint64_t f = 0; f < 40; ++f) {
        in.beginFrame();
        float dt = 1.0f / 60;
        rec.frame(f, dt, in, {0, 0, 540, 960});
        EXPECT_EQ(in.navState(), seen[f]) << "frame " << f;
    }
}

TEST_F(RecordingTest, DamagedAndForeignRecordingsAreRefused) {
    int status = -1;
    std::string log = run("--headless --autoplay --seed 3 --seconds 20 --scene Play --level 1 --data-dir " +
                              (dir / "rec").string() + " --record " + (dir / "good.rec").string(),
                          status);
    ASSERT_EQ(status, 0) << log;
    const std::string good = slurp(dir / "good.rec");
    const size_t firstFrame = good.find("\n0 ") + 1;
    ASSERT_GT(good.size(), 200u);
    std::string flipped = good;
    flipped[good.size() / 2] = flipped[good.size() / 2] == '1' ? '2' : '1';
    std::string otherGame = good;
    otherGame.replace(good.find("plumtangle "), 11, "plumtanglf ");
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"cut in the middle", good.substr(0, good.size() / 2), "damaged recording"},
        {"closing line lost", good.substr(0, good.rfind("end ")), "truncated"},
        {"checksum cut", good.substr(0, good.size() - 8), "damaged recording"},
        {"a byte changed", flipped, "damaged recording"},
        {"header only", good.substr(0, firstFrame), "truncated"},
        {"not a recording", "hello\n", "not a recording"},
        {"format version 2", "plumtangle-recording 2\n" + good.substr(good.find('\n') + 1), "format version 2"},
        {"another game version", otherGame, "was made by"},
    };
    for (const Case& c : cases) {
        const fs::path f = dir / "bad.rec";
        std::ofstream(f, std::ios::binary) << c.bytes;
        std::string out;
        EXPECT_EQ(replay(f, "bad", &out), 2) << c.name << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.name << "\n" << out;
        EXPECT_FALSE(fs::exists(dir / "bad.json")) << c.name;
    }
    // A damaged file names where it breaks: a cut file at or before the cut.
    std::ofstream(dir / "cut.rec", std::ios::binary) << good.substr(0, firstFrame + 40);
    std::string out;
    ASSERT_EQ(replay(dir / "cut.rec", "cut", &out), 2);
    const size_t at = out.find("at byte ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_LE(std::stoul(out.substr(at + 8)), firstFrame + 40) << out;
    EXPECT_GE(std::stoul(out.substr(at + 8)), firstFrame) << out;
}

}  // namespace
