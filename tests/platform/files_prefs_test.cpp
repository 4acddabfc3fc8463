#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace fs = std::filesystem;
using engine::Files;

namespace {

struct TempDir {
    TempDir() {
        char tmpl[] = "/tmp/plumtangle-files-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string path;
};

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Files, FoldersReadsAndDeletes) {
    TempDir dir;
    const std::string deep = dir.path + "/a/b/c";
    EXPECT_TRUE(Files::createFolder(deep));
    EXPECT_TRUE(Files::createFolder(deep));
    EXPECT_TRUE(Files::exists(deep));
    const std::string file = deep + "/f.bin";
    std::string error;
    EXPECT_FALSE(Files::readAll(file, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    ASSERT_TRUE(Files::writeAtomic(file, bytes("hello")));
    EXPECT_EQ(Files::readAll(file), bytes("hello"));
    EXPECT_FALSE(Files::readAll(file, &error, 4));
    EXPECT_NE(error.find("too large"), std::string::npos);
    EXPECT_FALSE(Files::readAll(deep, &error));
    EXPECT_TRUE(Files::deleteFile(file));
    EXPECT_TRUE(Files::deleteFile(file));
    EXPECT_FALSE(Files::exists(file));
    EXPECT_FALSE(Files::writeAtomic(dir.path + "/missing/f.bin", bytes("x"), &error));

    Files::setDataFolder(dir.path + "///");
    EXPECT_EQ(Files::dataFolder(), dir.path);
}

TEST(Files, AFailureAtAnyWriteStepKeepsTheOldFile) {
    TempDir dir;
    const std::string file = dir.path + "/f.bin";
    ASSERT_TRUE(Files::writeAtomic(file, bytes("old")));
    using S = Files::WriteStep;
    for (S failing : {S::Open, S::Write, S::Fsync, S::Close, S::Rename, S::DirSync}) {
        SCOPED_TRACE(Files::stepName(failing));
        Files::faultHook = [failing](S s) { return s != failing; };
        std::string error;
        EXPECT_FALSE(Files::writeAtomic(file, bytes("new content"), &error));
        Files::faultHook = nullptr;
        EXPECT_NE(error.find(Files::stepName(failing)), std::string::npos) << error;
        // Up to the rename the old content stays; a failed folder flush comes after the new content is in place.
        EXPECT_EQ(Files::readAll(file), bytes(failing == S::DirSync ? "new content" : "old"));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
        ASSERT_TRUE(Files::writeAtomic(file, bytes("old")));
    }
}

// Both stores must behave alike; the SQLite one must also keep its values across a reopen.
class PrefsStores : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<engine::Prefs> open() {
        if (GetParam()) return std::make_unique<engine::SqlitePrefs>(dir_.path + "/prefs.sqlite");
        return std::make_unique<engine::MemoryPrefs>();
    }
    TempDir dir_;
};

TEST_P(PrefsStores, TypedValuesWithDefaults) {
    auto prefs = open();
    EXPECT_EQ(prefs->getInt("missing", 7), 7);
    EXPECT_EQ(prefs->getFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(prefs->getString("missing", "d"), "d");
    EXPECT_FALSE(prefs->hasKey("missing"));

    prefs->setInt("i", -42);
    prefs->setFloat("f", 0.1f);
    prefs->setString("s", "text with 'quotes'");
    prefs->setInt64("big", int64_t{1} << 40);
    prefs->setInt("i", 43);
    EXPECT_EQ(prefs->getInt("i", 0), 43);
    EXPECT_EQ(prefs->getFloat("f", 0), 0.1f);
    EXPECT_EQ(prefs->getString("s", ""), "text with 'quotes'");
    EXPECT_EQ(prefs->getInt64("big", 0), int64_t{1} << 40);
    // Another type, or an integer too large for 32 bits, reads as the default.
    EXPECT_EQ(prefs->getInt("f", -1), -1);
    EXPECT_EQ(prefs->getFloat("i", -1), -1);
    EXPECT_EQ(prefs->getString("i", "d"), "d");
    EXPECT_EQ(prefs->getInt("big", -1), -1);

    prefs->deleteKey("s");
    EXPECT_FALSE(prefs->hasKey("s"));
    prefs->flush();
    if (GetParam()) {
        EXPECT_TRUE(static_cast<engine::SqlitePrefs&>(*prefs).isPersistent());
        prefs.reset();
        auto again = open();
        EXPECT_EQ(again->getInt("i", 0), 43);
        EXPECT_EQ(again->getFloat("f", 0), 0.1f);
        EXPECT_EQ(again->getInt64("big", 0), int64_t{1} << 40);
        EXPECT_FALSE(again->hasKey("s"));
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, PrefsStores, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

TEST(Prefs, UnopenableStoreWorksInMemoryAndSaysSo) {
    engine::Log::Capture log;
    engine::SqlitePrefs prefs("/nonexistent-folder/prefs.sqlite");
    EXPECT_FALSE(prefs.isPersistent());
    prefs.setInt("k", 1);
    EXPECT_EQ(prefs.getInt("k", 0), 1);
    EXPECT_TRUE(log.contains("Preferences: cannot open"));
}

TEST(Prefs, CurrentStoreCanBeReplaced) {
    engine::Prefs::current().setInt("shared", 1);
    engine::MemoryPrefs mine;
    engine::Prefs::setCurrent(&mine);
    EXPECT_FALSE(engine::Prefs::current().hasKey("shared"));
    engine::Prefs::setCurrent(nullptr);
    EXPECT_EQ(engine::Prefs::current().getInt("shared", 0), 1);
    engine::Prefs::current().deleteKey("shared");
}

}  // namespace
