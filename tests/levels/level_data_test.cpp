/*
 * Checks how the level file is built, read, repaired and saved, using real files in a temporary
 * folder. A typical test puts a file in place with writeRecords or LoadOrCreateMaps, spoils it or
 * makes a write fail, loads again, and compares the records in Data::maps, the file decoded afresh
 * and the copies kept beside it. Data::maps, the data folder, Files::faultHook and
 * FileUtils::unsavedMaps are static and outlast a single Data object, so a test that sets the hook
 * has to clear it before it writes files of its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>
#include <functional>
#include <limits>
#include <cmath>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "levels/Data.h"
#include "levels/FileUtils.h"
#include "levels/NrbfReader.h"
#include "levels/NrbfWriter.h"
#include "levels/PlayerInfo.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/device/ShareSheet.h"
#include "platform/ui/UiText.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "../support/FreshProcess.h"

namespace fs = std::filesystem;
using engine::Files;

namespace {

// Gives every test an empty data folder of its own. TearDown runs before the members are
// destroyed, so the folder is already gone and the old setting is back when eng_ and process_ go.
class LevelData : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/plumtangle-levels-XXXXXX";
        dir_ = mkdtemp(tmpl);
        oldFolder_ = Files::dataFolder();
        Files::setDataFolder(dir_);
        // The generator is shared, so a fixed seed makes its draws repeat from run to run.
        engine::Random::seed(42);
    }
    void TearDown() override {
        // Cleared here as well because a failed ASSERT leaves a test early, and the hook may hold
        // references to locals of that test.
        Files::faultHook = nullptr;
        Files::setDataFolder(oldFolder_);
        fs::remove_all(dir_);
    }

    std::string file() const { return dir_ + "/DataFile/MapData.dat"; }
    // An unreadable file gives empty bytes, so a comparison of two such files would pass; the
    // tests compare with content they know was written.
    std::vector<uint8_t> bytes(const std::string& path) const { return Files::readAll(path).value_or(std::vector<uint8_t>{}); }
    // Reads the disk through a fresh FileUtils, so a check on the result can't be satisfied by
    // records that are merely in memory. The result is null when the file does not decode, hence
    // the ASSERT before it is used.
    std::shared_ptr<MapList> decode(const std::string& path) const {
        FileUtils f;
        f.path = path;
        return f.load();
    }
    // A file of `n` records with progress on every field the rebuild may keep or drop.
    void writeRecords(int n) {
        auto maps = std::make_shared<MapList>();
        for (int i = 0; i < n; ++i) {
            // The modulo keeps the index inside the 300 default levels when n is 301: record 300
            // starts from the defaults of level 1 and is then numbered 301.
            auto m = Data::DefaultRecord(i % 300);
            m->Level = i + 1;
            m->Stars = i % 4;
            m->Locked = i % 5 == 0;
            // The defaults hold 0 here and in HightScore, so 7 and 1234 show later whether a value
            // came from this file or from a rebuild. Record 9, which many tests look at, gets 9 %
            // 4 = 1 star and is unlocked, as 9 % 5 is 4.
            m->Power3 = 7;
            m->HightScore = 1234;
            maps->push_back(m);
        }
        Files::createFolder(dir_ + "/DataFile");
        // A failed ASSERT in a helper leaves the helper alone; the calling test carries on.
        ASSERT_TRUE(Files::writeAtomic(file(), NrbfWriter::encode(*maps)));
    }

    std::string dir_, oldFolder_;
    FreshProcess process_;
    engine::Engine eng_;
};

TEST_F(LevelData, TableRowsAndDefaultRecords) {
    using Row = std::array<int32_t, 5>;
    EXPECT_EQ(Data::temp[0], (Row{1, 2, 3, 4, 5}));
    EXPECT_EQ(Data::temp[42 + 3], (Row{3, 4, 5, 1, 7}));   // block B keeps its unsorted order
    EXPECT_EQ(Data::temp[63 + 13], (Row{1, 2, 7, 5, 6}));  // block C
    EXPECT_EQ(Data::temp[83], (Row{1, 2, 3, 5, 4}));
    // The table repeats after 84 rows, so the last row, 299, equals row 299 - 3 * 84 = 47.
    for (int i = 0; i + 84 < 300; ++i) EXPECT_EQ(Data::temp[i], Data::temp[i + 84]) << i;
    EXPECT_EQ(Data::temp[299], Data::temp[47]);

    struct Want {
        int level, target;
        float limit;
        Row fruits;
        int p1, p2;
        bool locked;
    };
    // The rows sit on both sides of each change in the rules. The limit is 71 + 2 * (level - 1)
    // seconds, so level 300 gets 71 + 598 = 669. The target grows by 100 a level but by 300 from
    // level 21 to 22: 3500, then 3800, and 3800 + 278 * 100 = 31600 at level 300. The two powers
    // start at level 17, and level 85 takes the fruits of level 1 again.
    for (const Want& w : std::initializer_list<Want>{{1, 1500, 71, {1, 2, 3, 4, 5}, 0, 0, false},
                                                     {16, 3000, 101, {1, 2, 3, 4, 5}, 0, 0, true},
                                                     {17, 3100, 103, {1, 2, 3, 4, 5}, 1, 3, true},
                                                     {21, 3500, 111, {1, 2, 3, 5, 7}, 1, 3, true},
                                                     {22, 3800, 113, {1, 2, 3, 4, 5}, 1, 3, true},
                                                     {84, 10000, 237, {1, 2, 3, 5, 4}, 1, 3, true},
                                                     {85, 10100, 239, {1, 2, 3, 4, 5}, 1, 3, true},
                                                     {300, 31600, 669, {1, 2, 3, 5, 7}, 1, 3, true}}) {
        SCOPED_TRACE(w.level);
        auto m = Data::DefaultRecord(w.level - 1);
        EXPECT_EQ(m->Level, w.level);
        EXPECT_EQ(m->TargetScore, w.target);
        EXPECT_EQ(m->LimitTime, w.limit);
        EXPECT_TRUE(std::equal(m->Fruits.begin(), m->Fruits.end(), w.fruits.begin()));
        EXPECT_EQ(m->Power1, w.p1);
        EXPECT_EQ(m->Power2, w.p2);
        EXPECT_EQ(m->Power3, 0);
        EXPECT_EQ(m->Locked, w.locked);
        EXPECT_EQ(m->Stars, 0);
        EXPECT_EQ(m->HightScore, 0);
        // Up to level 21 the value may be anything from 0 to 2, so a range is checked; from level
        // 22 it is fixed.
        if (w.level <= 21) {
            EXPECT_GE(m->Freeze, 0);
            EXPECT_LE(m->Freeze, 2);
        } else {
            EXPECT_EQ(m->Freeze, 5);
        }
    }
    // A bare Map has five zero fruits, which is not a playable level; the rules come from
    // DefaultRecord.
    EXPECT_EQ(Map().Fruits, std::vector<int32_t>(5, 0));
}

TEST_F(LevelData, FirstStartCreatesTheFile) {
    engine::Log::Capture log;
    Data data;
    data.LoadOrCreateMaps();
    EXPECT_EQ(data.path, file());
    ASSERT_EQ(Data::maps->size(), 300u);
    // The whole log is compared, so a first start must not report a repair or a restore.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Levels We have: 300"});
    EXPECT_EQ(PlayerInfo::totalLevels, 300);
    auto stored = decode(file());
    ASSERT_TRUE(stored);
    for (size_t i = 0; i < 300; ++i) {
        EXPECT_EQ(*(*stored)[i], *(*Data::maps)[i]);
        EXPECT_EQ((*stored)[i]->Locked, i != 0);
    }
}

TEST_F(LevelData, WrongRecordCountIsRebuiltKeepingProgress) {
    // An empty list, one record short and one too many. With 299 the last level comes from the
    // defaults, with 301 the surplus record is dropped.
    for (int n : {0, 299, 301}) {
        SCOPED_TRACE(n);
        fs::remove_all(dir_ + "/DataFile");
        writeRecords(n);
        const auto original = bytes(file());
        engine::Log::Capture log;
        Data data;
        data.LoadOrCreateMaps();
        // The count is logged twice, first as found in the file and then after the rebuild.
        EXPECT_EQ(log.count("Levels We have: "), 2u);
        EXPECT_TRUE(log.contains("Levels We have: " + std::to_string(n)));
        EXPECT_TRUE(log.contains("Levels We have: 300"));
        ASSERT_EQ(Data::maps->size(), 300u);
        auto stored = decode(file());
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->size(), 300u);
        for (int i = 0; i < 300; ++i) {
            const Map& m = *(*stored)[i];
            EXPECT_EQ(m.Level, i + 1);
            // A rebuild carries over Stars, Locked and Power3 but resets the best score, even for
            // records that were in the file.
            EXPECT_EQ(m.HightScore, 0);
            if (i < n) {
                EXPECT_EQ(m.Stars, i % 4);
                EXPECT_EQ(m.Locked, i % 5 == 0);
                EXPECT_EQ(m.Power3, 7);
            } else {
                EXPECT_EQ(m.Stars, 0);
                EXPECT_EQ(m.Locked, i != 0) << "default records: only level 1 open";
                EXPECT_EQ(m.Power3, 0);
            }
        }
        // The old file is kept beside the new one, unchanged.
        EXPECT_EQ(bytes(file() + ".old-1"), original);
    }
}

// A count no game writes is damage when a well-formed backup is there to restore; a backup with a wrong count
// of its own is no better than the file, which is rebuilt as usual.
TEST_F(LevelData, WrongRecordCountWithACompleteBackupIsRestoredFromIt) {
    // The first three rows pair a wrong count with a full backup. In the last both have 299
    // records, so the backup is not used.
    const struct Case {
        int count, backupCount;
        bool restored;
    } cases[] = {{0, 300, true}, {299, 300, true}, {301, 300, true}, {299, 299, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " records, backup of " + std::to_string(c.backupCount));
        fs::remove_all(dir_ + "/DataFile");
        writeRecords(c.backupCount);
        // writeRecords writes to the main path, so the backup has to be written first and renamed
        // before the main file is made.
        fs::rename(file(), file() + ".bak");
        writeRecords(c.count);
        const auto original = bytes(file());
        engine::Log::Capture log;
        Data data;
        data.LoadOrCreateMaps();
        ASSERT_EQ(Data::maps->size(), 300u);
        auto stored = decode(file());
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->size(), 300u);
        // The best score tells the two routes apart: 1234 survives a restore, while a rebuild sets
        // it to 0. The stars can't tell, since both routes end with 9 % 4 = 1.
        EXPECT_EQ((*stored)[9]->HightScore, c.restored ? 1234 : 0);
        EXPECT_EQ((*Data::maps)[9]->HightScore, c.restored ? 1234 : 0);
        EXPECT_EQ((*stored)[9]->Stars, 9 % 4);
        if (c.restored) {
            // The suffix of the kept file records the route too: .damaged-1 for a restore, .old-1
            // for a rebuild.
            EXPECT_EQ(bytes(file() + ".damaged-1"), original);
            EXPECT_TRUE(log.contains("restored from " + file() + ".bak"));
        } else {
            EXPECT_EQ(bytes(file() + ".old-1"), original);
        }
    }
}

TEST_F(LevelData, DamagedFileIsKeptAsideAndRecovered) {
    for (bool withBackup : {true, false}) {
        SCOPED_TRACE(withBackup);
        fs::remove_all(dir_ + "/DataFile");
        writeRecords(300);
        if (withBackup) fs::copy_file(file(), file() + ".bak");
        auto damaged = bytes(file());
        // Half a file has a proper start but ends in the middle of its records, so decoding fails
        // where a wrong count would still decode.
        damaged.resize(damaged.size() / 2);
        ASSERT_TRUE(Files::writeAtomic(file(), damaged));

        engine::Log::Capture log;
        Data data;
        data.LoadOrCreateMaps();
        ASSERT_EQ(Data::maps->size(), 300u);
        EXPECT_EQ(bytes(file() + ".damaged-1"), damaged);
        EXPECT_TRUE(log.contains("kept as " + file() + ".damaged-1"));
        auto stored = decode(file());
        ASSERT_TRUE(stored);
        // Memory and disk must agree after either recovery, or the next start would show other
        // levels than this one.
        EXPECT_EQ(*(*stored)[9], *(*Data::maps)[9]);
        if (withBackup) {
            EXPECT_TRUE(log.contains("restored from"));
            EXPECT_EQ((*Data::maps)[9]->HightScore, 1234);
        } else {
            EXPECT_TRUE(log.contains("rebuilt with the default levels"));
            EXPECT_EQ((*Data::maps)[9]->HightScore, 0);
        }
        EXPECT_TRUE(log.contains("Levels We have: 300"));
    }
}

TEST_F(LevelData, ProgressSave) {
    engine::Log::Capture quiet;
    Data data;
    data.LoadOrCreateMaps();
    auto maps = Data::maps;
    (*maps)[4]->Stars = 3;

    engine::Log::Capture log;
    // Levels count from 1 and records from 0, so level 5 is record 4 and the level it opens is
    // record 5. The record already has 3 stars and this result brings 2: the better count stays,
    // while record 6 remains locked.
    ASSERT_TRUE(FileUtils::SaveProgress(maps, 5, 2, 4321));
    EXPECT_TRUE(log.contains("saved!"));
    EXPECT_EQ((*maps)[4]->Stars, 3);
    EXPECT_EQ((*maps)[4]->HightScore, 4321);
    EXPECT_FALSE((*maps)[5]->Locked);
    EXPECT_TRUE((*maps)[6]->Locked);
    const auto first = bytes(file());
    auto stored = decode(file());
    ASSERT_TRUE(stored);
    for (size_t i = 0; i < 300; ++i) EXPECT_EQ(*(*stored)[i], *(*maps)[i]);

    // Saving the same result again must give the same bytes. It also leaves the main file equal to
    // first, which the backup check at the end relies on.
    ASSERT_TRUE(FileUtils::SaveProgress(maps, 5, 2, 4321));
    EXPECT_EQ(bytes(file()), first);

    std::vector<bool> lockedBefore;
    for (const auto& m : *maps) lockedBefore.push_back(m->Locked);
    // Level 300 has no level after it to open, so the save must not reach past the list, and the
    // lock flags all stay as they were.
    ASSERT_TRUE(FileUtils::SaveProgress(maps, 300, 1, 99));
    EXPECT_EQ((*maps)[299]->Stars, 1);
    EXPECT_EQ((*maps)[299]->HightScore, 99);
    for (size_t i = 0; i < 300; ++i) EXPECT_EQ((*maps)[i]->Locked, lockedBefore[i]) << i;
    EXPECT_EQ(*decode(file())->back(), *maps->back());
    // The file before the last save is the backup.
    EXPECT_EQ(bytes(file() + ".bak"), first);
}

TEST_F(LevelData, InterruptedSaveLeavesADecodableFile) {
    engine::Log::Capture log;
    Data data;
    data.LoadOrCreateMaps();
    auto maps = Data::maps;
    ASSERT_TRUE(FileUtils::SaveProgress(maps, 1, 1, 100));  // a backup exists from here on
    const auto old = bytes(file());

    int failed = 0;
    // Each round makes one more step of the save fail, starting with the first. The loop has no
    // end condition of its own: it stops at the first save that finishes before the chosen step is
    // reached, which is round 12 for a save of 12 steps.
    for (int failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        int step = 0;
        bool injected = false;
        std::vector<std::string> steps;
        // Returning false makes that step fail. The counter goes up on each call, so exactly one
        // step fails in a round.
        Files::faultHook = [&](Files::WriteStep s) {
            steps.push_back(Files::stepName(s));
            if (step++ != failAt) return true;
            injected = true;
            return false;
        };
        // The list holds shared pointers, so copying the list alone would share the records, and
        // SaveProgress changes them in place. Fresh Map objects keep one round's result out of the
        // next.
        auto copy = std::make_shared<MapList>();
        for (const auto& m : *maps) copy->push_back(std::make_shared<Map>(*m));
        bool ok = FileUtils::SaveProgress(copy, 2, 3, 200 + failAt);
        // The hook refers to locals of this round and would also act on the write that puts the
        // old file back below.
        Files::faultHook = nullptr;
        if (!injected) {
            EXPECT_TRUE(ok);
            // Backup first, then the level file: two full atomic writes.
            EXPECT_EQ(steps, (std::vector<std::string>{"open", "write", "fsync", "close", "rename", "dirsync", "open",
                                                       "write", "fsync", "close", "rename", "dirsync"}));
            break;
        }
        ++failed;
        auto now = bytes(file());
        auto stored = decode(file());
        ASSERT_TRUE(stored) << "level file undecodable after a failure at step " << failAt;
        // Either the old file or the complete new one is accepted. Both can occur: a failure at
        // dirsync comes after the rename, when the new content may already be in place.
        EXPECT_TRUE(now == old || *(*stored)[1] == *(*copy)[1]);
        EXPECT_TRUE(decode(file() + ".bak"));
        for (const auto& e : fs::directory_iterator(dir_ + "/DataFile"))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
        // The next round has to start from the same old bytes, even if this one got as far as
        // replacing them.
        ASSERT_TRUE(Files::writeAtomic(file(), old));
    }
    // Two atomic writes of six steps each, with one failed round for every step.
    EXPECT_EQ(failed, 12);
}

// What can stand where the level file should be: whatever it is, a good backup brings the progress back,
// and the start never waits on it.
TEST_F(LevelData, UnusableMainFileRestoresTheBackup) {
    enum class Main { Missing, DanglingLink, Fifo, Socket, Folder };
    struct Case {
        const char* name;
        Main main;
    };
    for (const Case& c : {Case{"missing", Main::Missing}, Case{"dangling link", Main::DanglingLink},
                          Case{"fifo", Main::Fifo}, Case{"socket", Main::Socket}, Case{"folder", Main::Folder}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ + "/DataFile");
        writeRecords(300);
        // From here the progress exists in the backup alone, so 1234 in the result can't have come
        // from the main path.
        fs::rename(file(), file() + ".bak");
        switch (c.main) {
            case Main::Missing: break;
            // The target is not created, so the name exists in the folder but opening it reports a
            // missing file.
            case Main::DanglingLink: fs::create_symlink(dir_ + "/nowhere.dat", file()); break;
            // Opening a fifo for reading normally blocks until someone opens it for writing, so a
            // plain open would hang the start.
            case Main::Fifo: ASSERT_EQ(mkfifo(file().c_str(), 0644), 0); break;
            case Main::Socket: {
                const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un a{};
                a.sun_family = AF_UNIX;
                // sun_path is a short fixed array and snprintf cuts off what does not fit, so the
                // temporary folder's path has to stay short.
                std::snprintf(a.sun_path, sizeof a.sun_path, "%s", file().c_str());
                ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
                // Closing the descriptor does not remove the name that bind created, so the socket
                // still stands at the path when loading begins.
                close(fd);
                break;
            }
            case Main::Folder: fs::create_directory(file()); break;
        }
        engine::Log::Capture log;
        Data data;
        data.LoadOrCreateMaps();
        ASSERT_EQ(Data::maps->size(), 300u);
        EXPECT_EQ((*Data::maps)[9]->HightScore, 1234);
        EXPECT_EQ((*Data::maps)[9]->Stars, 9 % 4);
        EXPECT_TRUE(log.contains("restored from " + file() + ".bak"));
        auto stored = decode(file());
        ASSERT_TRUE(stored) << "the restored records are written back";
        EXPECT_EQ((*stored)[9]->HightScore, 1234);
        // A fifo, socket or folder must be moved aside to make room for the restored file. For the
        // other two there is no content to keep, so no copy is expected.
        if (c.main != Main::Missing && c.main != Main::DanglingLink) {
            EXPECT_TRUE(fs::exists(file() + ".damaged-1"));
        }
    }
}

// The backup is the progress of one save ago; a file of defaults written over a lost file must not replace it.
TEST_F(LevelData, ASaveNeverTradesTheBackupForLessProgress) {
    writeRecords(300);
    fs::rename(file(), file() + ".bak");
    const auto richBackup = bytes(file() + ".bak");
    // What an older game did: defaults for the missing file, then a win over them.
    Files::writeAtomic(file(), NrbfWriter::encode(*Data::DefaultRecords()));
    FileUtils defaults;
    defaults.path = file();
    auto maps = defaults.load();
    engine::Log::Capture log;
    // A save normally turns the current file into the backup. Here that file holds bare defaults
    // while the backup has stars and scores, so the rotation must be skipped and the win goes to
    // the main file alone.
    ASSERT_TRUE(FileUtils::SaveProgress(maps, 1, 3, 500));
    EXPECT_EQ(bytes(file() + ".bak"), richBackup);

    // A backup with less progress than the file it comes from is rotated as usual.
    fs::remove_all(dir_ + "/DataFile");
    Data data;
    data.LoadOrCreateMaps();
    ASSERT_TRUE(FileUtils::SaveProgress(Data::maps, 1, 1, 100));
    const auto afterFirst = bytes(file());
    // The first save's file holds one win, more than the backup made from the untouched defaults,
    // so this time it does take the backup's place.
    ASSERT_TRUE(FileUtils::SaveProgress(Data::maps, 2, 2, 200));
    EXPECT_EQ(bytes(file() + ".bak"), afterFirst);
}

// Values no game writes: the level's own rules come back, the progress stays, the original is kept.
TEST_F(LevelData, OutOfRangeValuesTakeTheDefaultRules) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(Map&)> spoil;
        // A progress value that is itself out of range can't be kept and falls back to 0; the
        // other one stays.
        bool keepsStars = true;
        bool keepsBest = true;
    };
    // Each case spoils one field of level 10. Several are picked to slip past a simple check: NaN
    // makes every ordered comparison false, 1.4e-45 is still greater than 0, and 700 looks
    // plausible but exceeds 669, the longest default limit.
    const Case cases[] = {
        {"LimitTime inf", [&](Map& m) { m.LimitTime = inf; }},
        {"LimitTime NaN", [](Map& m) { m.LimitTime = std::nanf(""); }},
        {"LimitTime 1e30", [](Map& m) { m.LimitTime = 1e30f; }},
        {"LimitTime -3", [](Map& m) { m.LimitTime = -3; }},
        {"LimitTime 1.4e-45", [](Map& m) { m.LimitTime = 1.4e-45f; }},
        {"LimitTime 0.01", [](Map& m) { m.LimitTime = 0.01f; }},
        {"LimitTime 700", [](Map& m) { m.LimitTime = 700; }},
        {"TargetScore 0", [](Map& m) { m.TargetScore = 0; }},
        {"TargetScore huge", [](Map& m) { m.TargetScore = 2'000'000'000; }},
        {"tile kind 9", [](Map& m) { m.Fruits[2] = 9; }},
        {"tile kind 0", [](Map& m) { m.Fruits[0] = 0; }},
        {"Freeze 5000", [](Map& m) { m.Freeze = 5000; }},
        {"Power2 -1", [](Map& m) { m.Power2 = -1; }},
        {"Power3 50", [](Map& m) { m.Power3 = 50; }},
        {"Level 77", [](Map& m) { m.Level = 77; }},
        {"Stars 7", [](Map& m) { m.Stars = 7; }, false},
        {"HightScore -5", [](Map& m) { m.HightScore = -5; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ + "/DataFile");
        auto records = Data::DefaultRecords();
        Map& m = *(*records)[9];
        // These three differ from the defaults of level 10, which are no stars, locked and no
        // score, so a record replaced outright would show.
        m.Stars = 2;
        m.Locked = false;
        m.HightScore = 4321;
        c.spoil(m);
        Files::createFolder(dir_ + "/DataFile");
        ASSERT_TRUE(Files::writeAtomic(file(), NrbfWriter::encode(*records)));
        const auto original = bytes(file());

        engine::Log::Capture log;
        Data data;
        data.LoadOrCreateMaps();
        ASSERT_EQ(Data::maps->size(), 300u);
        const Map& got = *(*Data::maps)[9];
        const auto fresh = Data::DefaultRecord(9);
        EXPECT_EQ(got.Level, 10);
        EXPECT_EQ(got.LimitTime, fresh->LimitTime);
        EXPECT_EQ(got.TargetScore, fresh->TargetScore);
        EXPECT_EQ(got.Fruits, fresh->Fruits);
        // Freeze is checked by range and not against fresh, because a level up to 21 may have any
        // value from 0 to 2.
        EXPECT_GE(got.Freeze, 0);
        EXPECT_LE(got.Freeze, 2);
        EXPECT_EQ(got.Power2, fresh->Power2);
        EXPECT_EQ(got.Power3, fresh->Power3);
        EXPECT_FALSE(got.Locked);
        EXPECT_EQ(got.Stars, c.keepsStars ? 2 : 0);
        EXPECT_EQ(got.HightScore, c.keepsBest ? 4321 : 0);
        EXPECT_EQ(*(*Data::maps)[8], *(*records)[8]) << "the other records are untouched";
        EXPECT_EQ(bytes(file() + ".invalid-1"), original);
        EXPECT_TRUE(log.contains("out of range"));
        auto stored = decode(file());
        ASSERT_TRUE(stored);
        EXPECT_EQ(*(*stored)[9], got);
    }
}

// A write that fails (a full disk) keeps the win in memory, tells the player, and goes to disk at the next try.
TEST_F(LevelData, AFailedSaveKeepsTheResultAndTriesAgain) {
    engine::Log::Capture log;
    Data data;
    data.LoadOrCreateMaps();
    const auto before = bytes(file());
    engine::Engine eng;
    // Every write step fails while this hook is set, for the backup as well as for the level file.
    Files::faultHook = [](Files::WriteStep s) { return s != Files::WriteStep::Write; };
    EXPECT_FALSE(FileUtils::SaveProgress(Data::maps, 1, 3, 2500));
    EXPECT_TRUE(log.contains("Level file not saved"));
    EXPECT_EQ(bytes(file()), before) << "the file stays as it was";
    EXPECT_FALSE((*Data::maps)[1]->Locked) << "the result stays in memory";
    eng.frame(1.0f / 60);
    engine::SceneObject* notice = eng.find(engine::ShareSheet::kNoticeName);
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(notice->child(0), nullptr);
    EXPECT_EQ(notice->child(0)->get<engine::UiText>()->text, FileUtils::kSaveFailedNotice);

    // The level list starting again must not read the old file over the newer records.
    Data again;
    // On disk level 2 is still locked, so finding it open afterwards proves that the pending
    // records were kept and not read over.
    again.LoadOrCreateMaps();
    EXPECT_FALSE((*Data::maps)[1]->Locked);
    ASSERT_TRUE(FileUtils::unsavedMaps);

    Files::faultHook = nullptr;
    // The retry needs no arguments, since unsavedMaps holds the records that failed to reach the
    // disk; it is emptied once they do.
    EXPECT_TRUE(FileUtils::SaveUnsaved());
    EXPECT_FALSE(FileUtils::unsavedMaps);
    auto stored = decode(file());
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[0]->HightScore, 2500);
    EXPECT_FALSE((*stored)[1]->Locked);
}

TEST_F(LevelData, StaleTemporaryFilesAreRemoved) {
    Files::createFolder(dir_ + "/DataFile");
    const std::vector<std::string> ours = {file() + ".tmp-123", file() + ".tmp-99999", file() + ".bak.tmp-7"};
    // Near misses: a letter after the digits, no dash and number, another file's temporary, and a
    // kept damaged copy. A match needs the file's own name, then .tmp- and digits to the end.
    const std::vector<std::string> others = {file() + ".tmp-12x", file() + ".tmpfoo", dir_ + "/DataFile/notes.tmp-1",
                                             file() + ".damaged-1"};
    for (const auto& f : ours) std::ofstream(f) << "partial";
    for (const auto& f : others) std::ofstream(f) << "keep";
    auto removed = Files::removeStaleTemporaries(file());
    // The backup's temporaries begin with the backup's name, so they need a call of their own; the
    // sum of both calls must be exactly the three files.
    auto more = Files::removeStaleTemporaries(FileUtils::BackupPath(file()));
    removed.insert(removed.end(), more.begin(), more.end());
    EXPECT_EQ(removed.size(), ours.size());
    for (const auto& f : ours) EXPECT_FALSE(fs::exists(f)) << f;
    for (const auto& f : others) EXPECT_TRUE(fs::exists(f)) << f;
}

}  // namespace
