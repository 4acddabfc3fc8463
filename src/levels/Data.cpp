#include "levels/Data.h"

#include <algorithm>
#include <random>

#include "levels/FileUtils.h"
#include "levels/LevelButton.h"
#include "levels/PlayerInfo.h"
#include "platform/core/Engine.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/core/Random.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"

namespace {

using Row = std::array<int32_t, 5>;
using Block = std::array<Row, 21>;

// Each row becomes the Fruits of one default record: five different kinds from 1 to 7, the range
// badParameters accepts. An edited row must stay within it, or the defaults would fail their own
// check.
constexpr Block BlockA{{{1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}, {3, 4, 5, 6, 7}, {3, 4, 5, 6, 7}, {1, 4, 5, 6, 7},
                        {1, 2, 3, 6, 7}, {1, 2, 3, 4, 7}, {1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}, {2, 3, 4, 5, 6},
                        {3, 4, 5, 6, 7}, {2, 4, 5, 6, 7}, {2, 4, 5, 6, 7}, {1, 2, 4, 5, 6}, {1, 2, 3, 4, 7},
                        {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}, {3, 4, 5, 6, 7}, {3, 4, 5, 6, 7},
                        {1, 2, 3, 5, 7}}};
constexpr Block BlockB{{{1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}, {3, 4, 5, 6, 7}, {3, 4, 5, 1, 7}, {1, 4, 5, 6, 7},
                        {1, 2, 3, 5, 7}, {1, 2, 3, 4, 7}, {1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}, {2, 3, 4, 5, 6},
                        {3, 4, 5, 6, 1}, {2, 4, 5, 6, 7}, {2, 4, 5, 6, 7}, {1, 2, 4, 5, 6}, {1, 2, 5, 4, 7},
                        {1, 2, 3, 4, 7}, {1, 2, 6, 4, 5}, {2, 3, 4, 5, 6}, {3, 4, 5, 6, 7}, {3, 4, 5, 6, 7},
                        {1, 2, 3, 5, 4}}};
constexpr Block BlockC{{{1, 2, 7, 4, 5}, {2, 3, 4, 5, 6}, {3, 4, 5, 6, 7}, {3, 4, 5, 6, 1}, {1, 4, 5, 6, 7},
                        {1, 2, 3, 5, 7}, {1, 5, 3, 4, 7}, {1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}, {2, 3, 4, 5, 6},
                        {3, 4, 5, 6, 7}, {2, 4, 5, 6, 7}, {2, 4, 5, 6, 7}, {1, 2, 7, 5, 6}, {1, 2, 3, 4, 7},
                        {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}, {3, 4, 5, 6, 1}, {3, 4, 5, 6, 7},
                        {1, 2, 3, 5, 4}}};

// The table repeats every 84 rows as the blocks A, A, B, C.
constexpr std::array<Row, Data::totalLevels> buildTable() {
    std::array<Row, Data::totalLevels> t{};
    for (int i = 0; i < Data::totalLevels; ++i) {
        // Index 50 gives r = 50, so BlockB row 50 % 21 = 8; index 70 gives BlockC row 7; index 100
        // wraps to r = 16, BlockA row 16.
        int r = i % 84;
        const Block& b = r < 42 ? BlockA : r < 63 ? BlockB : BlockC;
        t[i] = b[r % 21];
    }
    return t;
}

}  // namespace

constexpr std::array<std::array<int32_t, 5>, Data::totalLevels> Data::temp = buildTable();

std::shared_ptr<Map> Data::DefaultRecord(int i) {
    auto m = std::make_shared<Map>();
    m->Level = i + 1;
    m->LimitTime = 71.0f + 2.0f * static_cast<float>(i);
    m->TargetScore = i <= 20 ? 1500 + 100 * i : 1700 + 100 * i;
    m->Fruits.assign(temp[i].begin(), temp[i].end());
    m->Freeze = i <= 20 ? engine::Random::range(0, 3) : 5;
    m->Stars = 0;
    m->Locked = i != 0;
    m->Power1 = i >= 16 ? 1 : 0;
    m->Power2 = i >= 16 ? 3 : 0;
    m->Power3 = 0;
    m->HightScore = 0;
    return m;
}

bool Data::write(const std::shared_ptr<MapList>& records) {
    // Remembered before the save is tried, so callers still have the records when saving or
    // reading back fails.
    lastBuilt_ = records;
    engine::Files::createFolder(FileUtils::LevelFolderPath());
    FileUtils file;
    file.path = path;
    file.Maps = records;
    return file.Save();
}

std::shared_ptr<MapList> Data::DefaultRecords() {
    auto records = std::make_shared<MapList>();
    records->reserve(totalLevels);
    for (int i = 0; i < totalLevels; ++i) records->push_back(DefaultRecord(i));
    return records;
}

void Data::defaultMap() { write(DefaultRecords()); }

void Data::reInitializeMap() {
    // The old file is kept beside the new one rather than deleted: a rebuild drops best scores and records.
    if (engine::Files::exists(path)) {
        std::string aside = FileUtils::KeepAside(path, "old");
        if (!aside.empty()) engine::Log::warning("Level file with a wrong record count kept as " + aside);
    }
    auto records = std::make_shared<MapList>();
    records->reserve(totalLevels);
    for (int i = 0; i < totalLevels; ++i) {
        // Records are matched by position. Level, time, target, fruits and Freeze come fresh from
        // the defaults, positions beyond the old list stay pure defaults, and old records past
        // totalLevels are dropped.
        auto m = DefaultRecord(i);
        if (maps && static_cast<size_t>(i) < maps->size() && (*maps)[i]) {
            const Map& old = *(*maps)[i];
            m->Stars = old.Stars;
            m->Locked = old.Locked;
            m->Power1 = old.Power1;
            m->Power2 = old.Power2;
            m->Power3 = old.Power3;
        }
        records->push_back(std::move(m));
    }
    write(records);
}

namespace {

// Bounds no level of ours comes near, so a file that breaks them was not written by the game.
constexpr int32_t MaxTargetScore = 10'000'000;
// A level's clock: what the level rules give (71 s for level 1 up to 669 s for level 300), with room below for
// shorter levels of a later table, but never so short that the level is lost the moment it starts.
constexpr float MinLimitTime = 5.0f;
constexpr float MaxLimitTime = 71.0f + 2.0f * (Data::totalLevels - 1);
constexpr int32_t MaxTileCount = 49;  // frozen or power tiles of one kind: the board has 49 cells
constexpr int32_t MaxBestScore = 100'000'000;

// Both ends count as inside, unlike the half-open range of draw.
bool inRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// What is wrong with the level parameters of the record at position i, or "" when nothing is.
std::string badParameters(const Map& m, int i) {
    if (m.Level != i + 1) return "Level " + std::to_string(m.Level);
    if (!inRange(m.TargetScore, 1, MaxTargetScore)) return "TargetScore " + std::to_string(m.TargetScore);
    // The negated test also catches NaN.
    if (!(m.LimitTime >= MinLimitTime && m.LimitTime <= MaxLimitTime)) return "LimitTime " + std::to_string(m.LimitTime);
    if (m.Fruits.size() != 5) return "Fruits with " + std::to_string(m.Fruits.size()) + " kinds";
    for (int32_t kind : m.Fruits)
        if (!inRange(kind, 1, 7)) return "Fruits kind " + std::to_string(kind);
    for (auto [name, v] : {std::pair{"Freeze", m.Freeze}, {"Power1", m.Power1}, {"Power2", m.Power2}, {"Power3", m.Power3}})
        if (!inRange(v, 0, MaxTileCount)) return std::string(name) + " " + std::to_string(v);
    return {};
}

}  // namespace

// Repairs the list in place and returns one text per problem, so an empty result means nothing was
// changed. The length of the list is not judged here; LoadOrCreateMaps does that afterwards.
std::vector<std::string> Data::checkRecords(MapList& records) {
    std::vector<std::string> problems;
    for (size_t i = 0; i < records.size(); ++i) {
        const int at = static_cast<int>(i);
        const std::string where = "record " + std::to_string(i + 1) + ": ";
        auto& m = records[i];
        if (!m) {
            // The list may be longer than the table, hence the modulo: position 300 takes the
            // defaults of index 0, and Level is then set to 301 to match its place.
            m = DefaultRecord(at % totalLevels);
            m->Level = at + 1;
            problems.push_back(where + "missing");
            continue;
        }
        if (std::string bad = badParameters(*m, at); !bad.empty()) {
            problems.push_back(where + bad);
            // The level's own rules come back; the player's progress on it stays.
            auto fresh = DefaultRecord(at % totalLevels);
            fresh->Level = at + 1;
            fresh->Stars = m->Stars;
            fresh->Locked = m->Locked;
            fresh->HightScore = m->HightScore;
            *m = *fresh;
        }
        // Progress is tested after the level's rules are restored, because the values just carried
        // over may be bad themselves. A bad value drops to 0 rather than to the nearest limit, so
        // a damaged number never earns stars.
        if (!inRange(m->Stars, 0, 3)) {
            problems.push_back(where + "Stars " + std::to_string(m->Stars));
            m->Stars = 0;
        }
        if (!inRange(m->HightScore, 0, MaxBestScore)) {
            problems.push_back(where + "HightScore " + std::to_string(m->HightScore));
            m->HightScore = 0;
        }
    }
    return problems;
}

namespace {

// Keeps the log line short: seven problems give the first five, then "; and 2 more".
std::string summary(const std::vector<std::string>& problems) {
    std::string text;
    const size_t shown = std::min<size_t>(problems.size(), 5);
    for (size_t i = 0; i < shown; ++i) text += (i ? "; " : "") + problems[i];
    if (problems.size() > shown) text += "; and " + std::to_string(problems.size() - shown) + " more";
    return text;
}

}  // namespace

// Returns the same list it was given, corrected. For a backup it changes memory only, leaving the
// writing to recover, which knows whether the main path may be overwritten.
std::shared_ptr<MapList> Data::repaired(std::shared_ptr<MapList> records, const std::string& from, bool isMainFile) {
    const auto problems = checkRecords(*records);
    if (problems.empty()) return records;
    std::string aside;
    // The original has to be moved away before the write below, which goes to the same path.
    if (isMainFile) aside = FileUtils::KeepAside(path, "invalid");
    engine::Log::warning("Level file " + from + " held values out of range (" + summary(problems) + ")" +
                      (aside.empty() ? "" : "; kept as " + aside));
    // A file we could not move aside is not overwritten: the repaired records live in memory only.
    if (isMainFile && !aside.empty()) write(records);
    return records;
}

// Tries the backup, then the defaults, and does not return null on either way out;
// LoadOrCreateMaps uses the result without a test.
std::shared_ptr<MapList> Data::recover(const std::string& why) {
    const bool present = engine::Files::exists(path);
    std::string aside = present ? FileUtils::KeepAside(path, "damaged") : std::string();
    if (present)
        engine::Log::warning("Level file unreadable (" + why + ")" + (aside.empty() ? "" : "; kept as " + aside));
    else
        engine::Log::warning("Level file " + path + " missing (" + why + ")");
    // A damaged file we could not move must not be overwritten: carry on in memory only.
    const bool mayWrite = !present || !aside.empty();

    FileUtils backup;
    backup.path = FileUtils::BackupPath(path);
    std::string backupWhy;
    // The backup is loaded only if it exists, so a missing one leaves backupWhy empty and skips
    // the step below that moves a damaged backup aside.
    if (auto saved = engine::Files::exists(backup.path) ? backup.load(&backupWhy) : nullptr) {
        engine::Log::warning("Level file restored from " + backup.path);
        saved = repaired(saved, backup.path, false);
        if (mayWrite) write(saved);
        return saved;
    }
    if (!backupWhy.empty()) {
        // Kept aside like the main file, so that a FIFO or garbage in its place cannot stall a later start.
        const std::string backupAside = FileUtils::KeepAside(backup.path, "damaged");
        engine::Log::warning("Level file backup unreadable too (" + backupWhy + ")" +
                          (backupAside.empty() ? "" : "; kept as " + backupAside));
    }
    engine::Log::warning("Level file rebuilt with the default levels");
    if (!mayWrite) return DefaultRecords();
    defaultMap();
    FileUtils file;
    file.path = path;
    auto fresh = file.load();
    // Reading the file back shows what was really stored. If that fails, lastBuilt_ still holds
    // the defaults, since write sets it before saving.
    return fresh ? fresh : lastBuilt_;
}

namespace {

bool backupIsComplete(const std::string& backupPath) {
    if (!engine::Files::isRegular(backupPath)) return false;
    FileUtils backup;
    backup.path = backupPath;
    const auto records = backup.load();
    return records && records->size() == static_cast<size_t>(Data::totalLevels);
}

}  // namespace

void Data::LoadOrCreateMaps() {
    PlayerInfo::totalLevels = totalLevels;
    path = FileUtils::LevelFilePath();
    const std::string backupPath = FileUtils::BackupPath(path);
    if (FileUtils::unsavedMaps) {
        // A save failed earlier in this run: the records in memory are newer than the file, so they stay.
        maps = FileUtils::unsavedMaps;
        if (FileUtils::SaveUnsaved()) engine::Log::line("saved!");
        engine::Log::line("Levels We have: " + std::to_string(maps->size()));
        return;
    }

    FileUtils file;
    file.path = path;
    std::string why;
    std::shared_ptr<MapList> loaded;
    if (engine::Files::exists(path)) {
        loaded = file.load(&why);
        // A record count no game writes, with a well-formed backup beside it: the file is as good as damaged,
        // and the backup keeps the best scores a rebuild would drop.
        if (loaded && loaded->size() != static_cast<size_t>(totalLevels) && backupIsComplete(backupPath)) {
            why = "it holds " + std::to_string(loaded->size()) + " records";
            loaded = nullptr;
        }
        if (loaded) loaded = repaired(loaded, path, true);
    } else if (!engine::Files::exists(backupPath) && !engine::Files::isLink(backupPath)) {
        // The first start: nothing to recover.
        defaultMap();
        loaded = file.load(&why);
        if (!loaded && lastBuilt_ && !engine::Files::exists(path)) {
            // The fresh file could not be written: play on with the records built in memory.
            engine::Log::warning("Level file not created (" + why + ")");
            loaded = lastBuilt_;
        }
    } else {
        why = engine::Files::isLink(path) ? "a link to nothing" : "no such file";
    }
    maps = loaded ? loaded : recover(why);
    engine::Log::line("Levels We have: " + std::to_string(maps->size()));

    if (maps->size() != static_cast<size_t>(totalLevels)) {
        reInitializeMap();
        maps->clear();
        auto again = file.load(&why);
        maps = again ? again : lastBuilt_;
        engine::Log::line("Levels We have: " + std::to_string(maps->size()));
    }
}

// ---- the level list screen ----

void Data::onStart() {
    PlayerInfo::totalLevels = totalLevels;
    LoadOrCreateMaps();
    if (!maps) return;
    for (const auto& record : *maps)
        if (record) Show(*record);
    engine::SceneObject* content = buttonParent_Content.get();
    if (!content) return;
    // 300 levels, not the records read: a row count that does not divide 300 leaves a fraction.
    const float height = float(totalLevels) / no_of_button_in_row * float(buttonHeight_Y + buttonDistance_Y);
    if (auto* r = content->get<engine::UiRect>()) r->size = {0, height};
    // The scroll area on the parent needs the same height as the content, so that scrolling
    // reaches the last row.
    if (engine::SceneObject* view = content->parent())
        if (auto* scroll = view->get<engine::ScrollArea>()) scroll->contentSize = {0, height};
}

void Data::Show(const Map& mapt) {
    engine::SceneObject* tmpl = buttonTemplate.get();
    engine::SceneObject* content = buttonParent_Content.get();
    if (!tmpl || !content) return;
    engine::SceneObject& button = object().engine().spawn(*tmpl);
    const engine::Vec3 local = tmpl->localPosition;
    const float rot = tmpl->localRotation;
    const engine::Vec3 scale = tmpl->localScale;
    button.setParent(content, false);
    button.localPosition = local;
    button.localRotation = rot;
    button.localScale = scale;
    setStar(mapt, button.get<engine::UiImage>());
    setNumber(mapt, button);
    button.setName(button.name() + std::to_string(mapt.Level));
    if (auto* info = button.get<LevelButton>()) info->setLevel(mapt.Level, mapt.Locked);
}

void Data::setStar(const Map& m, engine::UiImage* image) const {
    if (!image) return;
    // MapStar holds the locked face at 0 and the faces for 0 to 3 stars at 1 to 4, so two stars
    // pick index 3. A lock wins over stars, and with no matching face the template's image stays.
    int face = -1;
    if (m.Locked) face = 0;
    else if (m.Stars >= 0 && m.Stars <= 3) face = m.Stars + 1;
    if (face >= 0 && face < int(MapStar.size())) image->image = MapStar[face];
}

void Data::setNumber(const Map& m, engine::SceneObject& button) const {
    // Locked buttons carry their number too (under the lock's face), so a scrolled list still tells
    // the player where each level is.
    if (auto* info = button.get<LevelButton>()) info->showNumber(m.Level);
}
