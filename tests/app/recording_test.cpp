// Record and replay through the game binary: a replay reproduces the recorded run's report, level
// file and preferences without the network; bad recordings are refused with exit status 2.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <map>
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

// Reads in binary, so comparisons see the exact bytes. A file that cannot be opened gives an empty
// string and no error, so callers check the exit status first or look for text the file must hold.
std::string slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every stored preference, one "key type value" line each in key order.
std::string prefsDump(const fs::path& db) {
    // Opened read-only, so a missing database is not created by looking at it. A failed open or
    // query leaves the dump empty.
    sqlite3* h = nullptr;
    std::string out;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // quote() turns a value of whichever SQL type into literal text, so numbers, strings and
        // blobs can all be compared as one string, and the fixed order makes two dumps of equal
        // stores equal.
        if (sqlite3_prepare_v2(h, "SELECT key, type, quote(value) FROM prefs ORDER BY key", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < 3; ++c) out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + (c < 2 ? " " : "\n");
            sqlite3_finalize(st);
        }
    }
    // SQLite usually hands out a handle even when the open fails, so it is closed on both paths;
    // closing a null handle does nothing.
    sqlite3_close(h);
    return out;
}

std::string prefValue(const std::string& dump, const std::string& key) {
    std::istringstream in(dump);
    for (std::string k, t, v; in >> k >> t >> v;)
        if (k == key) return v;
    return "<none>";
}

// The process number in the folder name keeps test processes running at the same time apart. Tests
// of one process share the path, so it is emptied before each test as well as after it.
struct RecordingTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("plumtangle-recording-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Replays `file`, keeping the data folder it ends with as `name`; the exit status.
    int replay(const fs::path& file, const std::string& name, std::string* log = nullptr, bool windowed = false) {
        // One name ties together what a replay leaves: the folder `name`, `name.json` and
        // `name.png` under the fixture's folder. expectSameRun() looks for the same three, so a
        // recorded run that is to be compared has to be given paths of that pattern.
        int status = -1;
        const std::string out = run(std::string(windowed ? "" : "--headless ") + "--replay " + file.string() +
                                        " --replay-keep " + (dir / name).string() +
                                        " --report " + (dir / (name + ".json")).string() + " --screenshot " +
                                        (dir / (name + ".png")).string(),
                                    status);
        if (log) *log = out;
        return status;
    }
    // Compares what two runs left under their names. The preferences are compared as dumps, since
    // two SQLite files with the same rows can differ in their bytes. The checks are EXPECTs, so
    // one failure still shows whether the other results agree.
    void expectSameRun(const std::string& a, const std::string& b) {
        EXPECT_EQ(slurp(dir / (a + ".json")), slurp(dir / (b + ".json")));
        EXPECT_EQ(slurp(dir / a / "DataFile" / "MapData.dat"), slurp(dir / b / "DataFile" / "MapData.dat"));
        EXPECT_EQ(prefsDump(dir / a / "prefs.db"), prefsDump(dir / b / "prefs.db"));
        EXPECT_EQ(slurp(dir / (a + ".png")), slurp(dir / (b + ".png")));
    }
};

// Records a whole session against a local look-up server, lets the server go at the end of the
// block, then replays. The recorded run's data folder, report and picture are named "rec" so that
// expectSameRun() can find them.
TEST_F(RecordingTest, AutoplayedFullFlowReplaysToTheSameReportLevelFileAndPreferences) {
    std::string log;
    int status = -1;
    {
        // A consent-region player: the look-up answer is part of the recording.
        LoopbackServer geo;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the game is started to read the file.
        std::ofstream(dir / "settings.toml") << "webSiteURL = \"" << geo.url("/de") << "\"\n";
        log = run("--headless --autoplay --seed 11 --seconds 300 --settings " + (dir / "settings.toml").string() +
                      " --data-dir " + (dir / "rec").string() + " --report " + (dir / "rec.json").string() +
                      " --screenshot " + (dir / "rec.png").string() + " --record " + (dir / "run.rec").string(),
                  status);
        ASSERT_EQ(status, 0) << log;
        // Exactly one request shows that the recorded run did ask the server, so the recording has
        // an answer to carry. Without this check the replay could match a run that never made the
        // look-up.
        ASSERT_EQ(geo.hits("/de"), 1);
    }
    // Makes sure the compared run got as far as winning a level; two runs stuck at an early screen
    // would also match each other.
    ASSERT_NE(slurp(dir / "rec.json").find("\"outcome\": \"won\""), std::string::npos) << slurp(dir / "rec.json");
    // The server is gone: the replay has only the recording to go on.
    ASSERT_EQ(replay(dir / "run.rec", "rep", &log), 0) << log;
    expectSameRun("rec", "rep");
    EXPECT_EQ(prefValue(prefsDump(dir / "rep" / "prefs.db"), "isEUCountry"), "1");
}

// Writes a recording by hand through engine::Recording, with input no headless run would make,
// then lets the game replay it. The button's place is found first, by laying the scene out in this
// process.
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
        // The objects have just been switched on, so one more frame has to run before screenRect()
        // is read for the tap's position.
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
        // The version has to be this build's own, because a replay refuses a recording that names
        // another one.
        h.game = CommandLine::version();
        h.seed = 5;
        h.settings = "webSiteURL = \"http://127.0.0.1:9/de\"\n";
        ASSERT_EQ(rec.startRecording(file.string(), h), "");
        // The six frame times add up to 0.1165 s and are used in turn. The answer at frame 90
        // therefore comes after 15 rounds, about 1.75 s into the session, and the 420 frames last
        // about 8.16 s.
        const float dts[] = {0.0167f, 0.0211f, 0.0123f, 0.0334f, 0.0159f, 0.0171f};
        engine::Input in;
        for (uint64_t f = 0; f < 420; ++f) {
            // Each frame keeps the order of a live one: beginFrame() first, then that frame's
            // events, and rec.frame() last, so that the events are filed under the frame they
            // happened in.
            in.beginFrame();
            // The drag starts here and gets no scriptUp(): the state set at frame 111 ends it. The
            // tap at frame 300 is a separate press, placed well after the answer of frame 90 so
            // that the question is on screen.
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
        // The wall time given here differs on purpose from the 8.16 s the frame times add up to. A
        // report that says 7.25 can only have taken it from the recording, not from adding up
        // frames or from the replay's own clock.
        ASSERT_EQ(rec.finish(420, 7.25), "");
    }
    std::string log;
    // No live run stands behind this file, so there is no report to compare with. Two replays are
    // compared with each other instead, and the stored preferences then show that the recorded
    // events had their effect.
    ASSERT_EQ(replay(file, "one", &log), 0) << log;
    ASSERT_EQ(replay(file, "two", &log), 0) << log;
    expectSameRun("one", "two");
    const std::string prefs = prefsDump(dir / "one" / "prefs.db");
    EXPECT_EQ(prefValue(prefs, "isEUCountry"), "1") << "the recorded answer placed the player";
    EXPECT_EQ(prefValue(prefs, "consentCheck"), "1") << "the recorded tap answered the question";
    EXPECT_EQ(prefValue(prefs, "NPA"), "1");
    const std::string report = slurp(dir / "one.json");
    EXPECT_NE(report.find("\"frames\": 420,"), std::string::npos) << report;
    EXPECT_NE(report.find("\"wall_seconds\": 7.25,"), std::string::npos) << report;
}

// Keys and pad buttons go on file beside the pointer and come back frame for frame: held, pressed in
// that frame, and whether they lead.
TEST_F(RecordingTest, NavigationKeysReplayFrameForFrame) {
    // Works on Recording and Input alone, without starting the game. The state after each of the
    // 40 frames is kept in `seen` while recording, and the replay must give the same state at the
    // same index.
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
            // The steps cover a single key, two keys pressed in one frame, two released in one
            // frame while a third stays held, and a key pressed just after the pointer has taken
            // the lead.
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
    // Checks the file itself for key entries, so that the frame comparison below does not pass
    // merely because neither side held a key.
    ASSERT_NE(slurp(file).find(" keys "), std::string::npos);
    engine::Recording rec;
    engine::Recording::Header h;
    bool wrong = false;
    ASSERT_EQ(rec.startReplay(file.string(), CommandLine::version(), h, wrong), "");
    // This input gets no scripted events. Whatever navState() shows in the loop was put there by
    // rec.frame() from the file.
    I in;
    for (uint64_t f = 0; f < 40; ++f) {
        in.beginFrame();
        float dt = 1.0f / 60;
        rec.frame(f, dt, in, {0, 0, 540, 960});
        EXPECT_EQ(in.navState(), seen[f]) << "frame " << f;
    }
}

// Makes one good recording and spoils copies of it, each in one way. The checksum is left as it
// was, so the cases with a message about format or game version also show that those are reported
// ahead of a checksum that no longer fits.
TEST_F(RecordingTest, DamagedAndForeignRecordingsAreRefused) {
    int status = -1;
    std::string log = run("--headless --autoplay --seed 3 --seconds 20 --scene Play --level 1 --data-dir " +
                              (dir / "rec").string() + " --record " + (dir / "good.rec").string(),
                          status);
    ASSERT_EQ(status, 0) << log;
    const std::string good = slurp(dir / "good.rec");
    // Offset of the first entry of frame 0: the search matches the line break before it and the 1
    // steps over that. Everything before this offset is the header and the start state.
    const size_t firstFrame = good.find("\n0 ") + 1;
    ASSERT_GT(good.size(), 200u);
    std::string flipped = good;
    // Picks a digit that differs from the one there: a '1' becomes '2' and any other byte becomes
    // '1', so the copy is never equal to the original.
    flipped[good.size() / 2] = flipped[good.size() / 2] == '1' ? '2' : '1';
    std::string otherGame = good;
    // The space in the search text skips the first line, where the name is followed by
    // "-recording", and finds the version line. Both texts are 11 characters long, so no later
    // byte moves.
    otherGame.replace(good.find("plumtangle "), 11, "plumtanglf ");
    // The cuts fall at chosen places. Dropping all from the last "end " loses the closing line and
    // the checksum line after it. Dropping the last 8 bytes takes the line break and 7 of the 16
    // checksum digits, which leaves 9.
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
        {"format version 3", "plumtangle-recording 3\n" + good.substr(good.find('\n') + 1), "format version 3"},
        {"format version 1", "plumtangle-recording 1\n" + good.substr(good.find('\n') + 1),
         "older recordings hold no start state"},
        {"another game version", otherGame, "was made by"},
    };
    for (const Case& c : cases) {
        const fs::path f = dir / "bad.rec";
        std::ofstream(f, std::ios::binary) << c.bytes;
        std::string out;
        EXPECT_EQ(replay(f, "bad", &out), 2) << c.name << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.name << "\n" << out;
        // A refused recording leaves neither a report nor a kept folder. This also keeps the cases
        // apart, as they all replay under the same name.
        EXPECT_FALSE(fs::exists(dir / "bad.json")) << c.name;
        EXPECT_FALSE(fs::exists(dir / "bad")) << c.name;
    }
    // A damaged file names where it breaks: a cut file at or before the cut.
    std::ofstream(dir / "cut.rec", std::ios::binary) << good.substr(0, firstFrame + 40);
    std::string out;
    ASSERT_EQ(replay(dir / "cut.rec", "cut", &out), 2);
    // The number starts 8 characters further on, after "at byte ", and stoul stops at the first
    // character that is not a digit. The header is whole here, so the break must lie between the
    // first entry and the cut.
    const size_t at = out.find("at byte ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_LE(std::stoul(out.substr(at + 8)), firstFrame + 40) << out;
    EXPECT_GE(std::stoul(out.substr(at + 8)), firstFrame) << out;
}

// Feeds known clock and screen readings to a recording, checks the lines they make, then reads
// them back while offering other live values.
TEST_F(RecordingTest, ClockAndScreenReadingsComeBackAsTheyWereRead) {
    // The reminders' clock is read every frame while reminders wait: equal readings share a line.
    const int64_t seconds[] = {1780315200, 1780315200, 1780315200, 1780315201, 1780315201, 1780315205};
    const fs::path file = dir / "clock.rec";
    {
        engine::Recording rec;
        engine::Recording::Header h;
        h.game = CommandLine::version();
        ASSERT_EQ(rec.startRecording(file.string(), h), "");
        for (uint64_t f = 0; f < 6; ++f) {
            EXPECT_EQ(rec.wallSeconds(f, seconds[f]), seconds[f]) << "a recorded run reads the live clock";
            int w = f < 3 ? 540 : 576, ht = f < 3 ? 960 : 1024;
            rec.screenSize(f, w, ht);
        }
        // finish() is also what writes the last clock reading, which is still being counted when
        // the frames end.
        ASSERT_EQ(rec.finish(6, 0.1), "");
    }
    const std::string text = slurp(file);
    // A clock line carries the frame at which its run of equal readings ended, the reading and how
    // often it was read. Frames 0 to 2 read the same second and frame 3 a new one, hence "3 wall
    // 1780315200 3". The last run is closed by finish(6, ...), hence the 6. A screen line carries
    // the frame at which the size was first seen.
    for (const char* line : {"\n3 wall 1780315200 3\n", "\n5 wall 1780315201 2\n", "\n6 wall 1780315205 1\n",
                             "\n0 screen 540 960\n", "\n3 screen 576 1024\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    engine::Recording rep;
    engine::Recording::Header h;
    bool wrongVersion = false;
    ASSERT_EQ(rep.startReplay(file.string(), CommandLine::version(), h, wrongVersion), "");
    for (uint64_t f = 0; f < 6; ++f) {
        // The live value 42, like the 1 by 1 screen below, is found nowhere in the file, so a live
        // reading that got through would show at once.
        EXPECT_EQ(rep.wallSeconds(f, 42), seconds[f]) << f;
        int w = 1, ht = 1;
        rep.screenSize(f, w, ht);
        EXPECT_EQ(w, f < 3 ? 540 : 576) << f;
        EXPECT_EQ(ht, f < 3 ? 960 : 1024) << f;
    }
    EXPECT_EQ(rep.wallSeconds(6, 42), 1780315205) << "past the last reading, time stands at it";
}

// The recording with its checksum made again, as a recording with those values would carry it.
std::string resigned(std::string text) {
    // Drops the old checksum line, which is the last one, and sums all that remains, including the
    // closing "end" line.
    text.erase(text.rfind("check "));
    // The start value, the multiplier and the order of xor before multiply have to match the sum
    // the replay works out; otherwise each case would be refused for its checksum and its value
    // never reached. The bytes are taken as unsigned, since a negative char would flip the upper
    // bits of the sum too.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char sum[40];
    std::snprintf(sum, sizeof sum, "check %016llx\n", static_cast<unsigned long long>(h));
    return text + sum;
}

// Changes one value at a time in a good recording and signs it again with resigned(), so the
// refusal must come from the value's own check and must point at it.
TEST_F(RecordingTest, ValuesNoRunMakesAreRefusedAtTheirByte) {
    int status = -1;
    std::string log = run("--headless --autoplay --seed 3 --frames 90 --scene Play --level 1 --data-dir " +
                              (dir / "rec").string() + " --record " + (dir / "good.rec").string(),
                          status);
    ASSERT_EQ(status, 0) << log;
    const std::string good = slurp(dir / "good.rec");
    // The unchanged recording has to replay first; only then does a refusal below say something
    // about the changed line.
    ASSERT_EQ(replay(dir / "good.rec", "good", &log), 0) << log;
    // Each case puts one line in place of `from` (the header's) or before the closing line (an entry of
    // the last frame), with a valid checksum: only the value itself is wrong.
    const std::string last = "89 ";
    // The run has 90 frames, numbered 0 to 89, so an added entry under 89 is in range and one
    // under 95 is not. Names in file and pref lines follow their length, such as 20 for
    // DataFile/MapData.dat, and must be recounted if changed. Floats are written as the hex of
    // their bits: 7f800000 is infinity, 7fc00000 a NaN, bf800000 is -1 and 49742400 is 1e6.
    struct Case {
        const char* name;
        std::string from, to;
        const char* message;
    } cases[] = {
        {"level 301", "level 1\n", "level 301\n", "bad level"},
        {"level 5000", "level 1\n", "level 5000\n", "bad level"},
        {"seed past 64 bits", "seed 3\n", "seed 18446744073709551616\n", "bad seed"},
        {"an unknown scene", "scene 4 Play\n", "scene 4 Pley\n", "Pley"},
        {"autoplay 2", "autoplay 1 ", "autoplay 2 ", "bad autoplay"},
        {"unknown skill", "autoplay 1 6 expert", "autoplay 1 6 genius", "bad autoplay skill"},
        {"a file outside the level files", "start\n", "file 9 ../escape 4 b2sK\nstart\n", "a file the game does not keep"},
        {"a file twice", "start\n", "file 20 DataFile/MapData.dat 4 b2sK\nfile 20 DataFile/MapData.dat 4 b2sK\nstart\n",
         "twice"},
        {"a file that is not base64", "start\n", "file 20 DataFile/MapData.dat 3 b2s\nstart\n", "bad file contents"},
        {"a preference of no type", "start\n", "pref 5 Stars x 1\nstart\n", "bad pref entry"},
        {"a preference float NaN", "start\n", "pref 5 Stars f 7fc00000\nstart\n", "bad pref entry"},
        {"frame time infinite", "end ", last + "dt 7f800000\nend ", "dt entry out of range"},
        {"frame time 1e30 s", "end ", last + "dt 7149f2ca\nend ", "dt entry out of range"},
        {"frame time 1e6 s", "end ", last + "dt 49742400\nend ", "dt entry out of range"},
        {"frame time negative", "end ", last + "dt bf800000\nend ", "dt entry out of range"},
        {"pointer at NaN", "end ", last + "in 00100 7fc00000 43f00000 00000000\nend ", "in entry out of range"},
        {"wheel infinite", "end ", last + "in 00000 43870000 43f00000 ff800000\nend ", "in entry out of range"},
        {"play area infinite", "end ", last + "area 00000000 00000000 7f800000 44700000\nend ", "area entry out of range"},
        {"a date past year 9999", "end ", last + "tick 3155378976000000000\nend ", "tick entry out of range"},
        {"a screen of no pixels", "end ", last + "screen 0 960\nend ", "screen entry out of range"},
        {"a date in seconds past year 9999", "end ", last + "wall 253402300800 1\nend ", "wall entry out of range"},
        {"no readings of a date", "end ", last + "wall 1780315200 0\nend ", "wall entry out of range"},
        {"an HTTP status of four digits", "end ", last + "web 1000 0  0  0 \nend ", "web entry out of range"},
        {"an entry after the last frame", "end ", "95 dt 3c888889\nend ", "after the last frame"},
        {"more frames than a run has", "end 90 ", "end 100000001 ", "more frames than a run can have"},
    };
    for (const Case& c : cases) {
        // The closing line is searched from the back because it stands last; header fields are
        // searched from the front because they come before the entries.
        const size_t at = c.from == "end " ? good.rfind("end ") : good.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.name;
        std::string bytes = good;
        bytes.replace(at, c.from.size(), c.to);
        std::ofstream(dir / "bad.rec", std::ios::binary) << resigned(bytes);
        std::string out;
        EXPECT_EQ(replay(dir / "bad.rec", "bad", &out), 2) << c.name << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.name << "\n" << out;
        // The offset is that of the changed line (the header's field, the start state's line or the entry).
        const size_t byte = out.find("at byte ");
        ASSERT_NE(byte, std::string::npos) << c.name << "\n" << out;
        const size_t offset = std::stoul(out.substr(byte + 8));
        // `at` is where the replaced text begins, and replacing it moves only what follows. A
        // range is allowed because the fault may lie further into the new text: with the file
        // given twice, it is the second of the two lines.
        EXPECT_GE(offset, at) << c.name << "\n" << out;
        EXPECT_LE(offset, at + c.to.size()) << c.name << "\n" << out;
        EXPECT_FALSE(fs::exists(dir / "bad")) << c.name;
    }
}

// The seeds are the edges of an unsigned 64-bit number: zero, the largest with 19 digits, the
// smallest with 20 digits, and 2^64 - 1. The last three are above the signed 64-bit maximum, so a
// signed type anywhere on the way would spoil them.
TEST_F(RecordingTest, EverySeedTheCommandLineTakesReplays) {
    for (const char* seed : {"0", "9999999999999999999", "10000000000000000000", "18446744073709551615"}) {
        // The data folder is shared by all four runs, so the later ones start from what the
        // earlier ones left. The replay still matches, because the recording carries its start
        // state.
        int status = -1;
        std::string log = run(std::string("--headless --frames 20 --seed ") + seed + " --data-dir " +
                                  (dir / "rec").string() + " --report " + (dir / "rec.json").string() +
                                  " --screenshot " + (dir / "rec.png").string() + " --record " +
                                  (dir / "seed.rec").string(),
                              status);
        ASSERT_EQ(status, 0) << seed << "\n" << log;
        // The line breaks on both sides make this match the whole number, not the beginning of a
        // longer one.
        EXPECT_NE(slurp(dir / "seed.rec").find(std::string("\nseed ") + seed + "\n"), std::string::npos) << seed;
        EXPECT_EQ(replay(dir / "seed.rec", "rep", &log), 0) << seed << "\n" << log;
        EXPECT_EQ(slurp(dir / "rec.json"), slurp(dir / "rep.json")) << seed;
        EXPECT_EQ(slurp(dir / "rec.png"), slurp(dir / "rep.png")) << seed;
        // --replay-keep is given the same name for the next seed, and a folder that already holds
        // a run's data is refused.
        fs::remove_all(dir / "rep");
    }
}

// Every file of a folder, by its path in it, with its bytes.
std::map<std::string, std::string> folderFiles(const fs::path& folder) {
    // With the error code, a folder that does not exist gives an empty map and no exception. Only
    // regular files are listed, so an empty subfolder does not show.
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file()) out[fs::relative(e.path(), folder).string()] = slurp(e.path());
    return out;
}

// Records from a folder with progress in it, then replays with the per-user data folder pointed at
// an empty one. The file must be enough by itself, and both folders must stay as they were.
TEST_F(RecordingTest, AReplayStartsFromTheRecordedDataFolderAndTouchesNoOther) {
    // A player who has played before: the tutorial is behind them and level 1 is on record.
    const fs::path player = dir / "player";
    int status = -1;
    std::string log = run("--headless --autoplay --seed 5 --scene Play --level 1 --seconds 75 --data-dir " +
                              player.string(),
                          status);
    ASSERT_EQ(status, 0) << log;
    log = run("--headless --autoplay --seed 6 --scene Play --level 1 --seconds 20 --data-dir " + player.string() +
                  " --report " + (dir / "rec.json").string() + " --screenshot " + (dir / "rec.png").string() +
                  " --record " + (dir / "bug.rec").string(),
              status);
    ASSERT_EQ(status, 0) << log;
    const std::string rec = slurp(dir / "bug.rec");
    EXPECT_NE(rec.find("\nfile 20 DataFile/MapData.dat "), std::string::npos) << "the level file is carried";
    EXPECT_NE(rec.find("\npref "), std::string::npos) << "the preferences are carried";

    // Replayed on another machine, whose own player has no progress: the recorded start holds, and
    // neither that player's folder nor the recording player's is read or written.
    const std::map<std::string, std::string> before = folderFiles(player);
    const fs::path otherHome = dir / "other-home";
    fs::create_directories(otherHome);
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // The value is copied before setenv(), which may make the text getenv() pointed to invalid.
    // Afterwards oldXdg is only tested for null, to tell an unset variable from an empty one.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", otherHome.c_str(), 1);
    const int replayed = replay(dir / "bug.rec", "rep", &log);
    std::string refused;
    // The comma expression keeps the output in `refused` and then yields the exit status that
    // run() has just stored in `status`.
    const int withDataDir =
        (refused = run("--headless --replay " + (dir / "bug.rec").string() + " --data-dir " + (dir / "asked").string(),
                       status),
         status);
    // The environment is put back before the first check on the replays: a failing ASSERT leaves
    // the test at once and would pass the changed variable on to the tests after it.
    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(replayed, 0) << log;
    EXPECT_EQ(slurp(dir / "rec.json"), slurp(dir / "rep.json"));
    EXPECT_EQ(slurp(dir / "rec.png"), slurp(dir / "rep.png"));
    EXPECT_TRUE(fs::is_empty(otherHome)) << "the replaying machine's data folder was not touched";
    EXPECT_EQ(folderFiles(player), before) << "the recording player's folder was not touched";
    // Where the folder is to be kept is checked before the replay plays.
    for (const fs::path& keep : {dir / "player", dir / "no-such" / "folder"}) {
        // The two folders fail for different reasons: one already holds the player's data, the
        // other has a parent that does not exist.
        const std::string out = run("--headless --replay " + (dir / "bug.rec").string() + " --replay-keep " + keep.string(),
                                    status);
        EXPECT_EQ(status, 2) << keep << "\n" << out;
        EXPECT_NE(out.find("--replay-keep"), std::string::npos) << out;
    }
    EXPECT_EQ(folderFiles(player), before);
    EXPECT_EQ(withDataDir, 2) << refused;
    EXPECT_NE(refused.find("--data-dir"), std::string::npos) << refused;
    EXPECT_FALSE(fs::exists(dir / "asked"));
    // The folder the replay ends with is its own: the recorded level file, played on.
    EXPECT_TRUE(fs::exists(dir / "rep" / "DataFile" / "MapData.dat"));
    EXPECT_EQ(prefValue(prefsDump(dir / "rep" / "prefs.db"), "Tutorial"),
              prefValue(prefsDump(player / "prefs.db"), "Tutorial"));
}

// Makes one headless and one windowed recording and replays each in the other mode. A recording is
// compared only with its own replay, never with the other recording, since a window's frame times
// are real ones.
TEST_F(RecordingTest, WindowedAndHeadlessRunsReplayToTheSameReportEitherWay) {
    // Through the menu into level 1: the autoplayer taps buttons as soon as they are shown, which is
    // where a window (laying the UI out as it draws) and a headless run used to part.
    const std::string common = "--autoplay --seed 4 --frames 720 ";
    int status = -1;
    // This run has to end before the windows open, because one of them replays the h.rec it
    // writes.
    std::string log = run("--headless " + common + "--data-dir " + (dir / "h").string() + " --report " +
                              (dir / "h.json").string() + " --record " + (dir / "h.rec").string(),
                          status);
    ASSERT_EQ(status, 0) << log;
    // The two windowed runs side by side: each takes the frames' real time.
    game_process::Running windowed(common + "--data-dir " + (dir / "w").string() + " --report " +
                                       (dir / "w.json").string() + " --record " + (dir / "w.rec").string(),
                                   600);
    game_process::Running windowedReplay("--replay " + (dir / "h.rec").string() + " --replay-keep " +
                                             (dir / "h-windowed").string() + " --report " +
                                             (dir / "h-windowed.json").string(),
                                         600);
    // Both are waited for before either is checked. w.rec is complete only once its run has ended,
    // and the headless replay below needs it.
    const game_process::Result w = windowed.finish(), hw = windowedReplay.finish();
    ASSERT_EQ(w.status, 0) << w.output;
    ASSERT_EQ(hw.status, 0) << hw.output;
    // Shows that 720 frames were enough to get through the menu into the level, which is the
    // stretch this test is about.
    ASSERT_NE(slurp(dir / "w.json").find("\"level\": 1,"), std::string::npos) << slurp(dir / "w.json");
    EXPECT_NE(slurp(dir / "w.rec").find(" screen "), std::string::npos) << "the screen size the board read";
    ASSERT_EQ(replay(dir / "w.rec", "w-headless", &log), 0) << log;
    EXPECT_EQ(slurp(dir / "w.json"), slurp(dir / "w-headless.json")) << "a windowed recording replayed headless";
    EXPECT_EQ(slurp(dir / "h.json"), slurp(dir / "h-windowed.json")) << "a headless recording replayed in a window";
}

}  // namespace
