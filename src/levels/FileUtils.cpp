/*
 * Moves level records between memory and disk. load() decodes the bytes at `path`; Save() encodes
 * `Maps`, turns the file about to be replaced into the backup when it qualifies, then writes the
 * new bytes. SaveProgress() edits the caller's records in place and parks the list in
 * `unsavedMaps`, which SaveUnsaved() writes to the standard path and clears only on success. An
 * instance needs `path` set before either load() or Save().
 */
#include "levels/FileUtils.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "levels/NrbfReader.h"
#include "levels/NrbfWriter.h"
#include "platform/device/ShareSheet.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"

namespace {
constexpr size_t MaxLevelFileBytes = 16u << 20;  // a real level file is about 26 kB
}

std::string FileUtils::LevelFolderPath() { return engine::Files::dataFolder() + "/DataFile"; }
std::string FileUtils::LevelFilePath() { return LevelFolderPath() + "/MapData.dat"; }

std::shared_ptr<MapList> FileUtils::load(std::string* why) const {
    auto bytes = engine::Files::readAll(path, why, MaxLevelFileBytes);
    if (!bytes) return nullptr;
    NrbfError error;
    auto maps = NrbfReader::decode(*bytes, &error);
    if (!maps && why) *why = error.text();
    return maps;
}

bool FileUtils::Save() {
    std::vector<uint8_t> bytes = NrbfWriter::encode(Maps ? *Maps : MapList{});
    std::string error;
    if (auto old = engine::Files::readAll(path, nullptr, MaxLevelFileBytes)) {
        // Writing identical bytes again would make the backup a copy of the current file and lose
        // the older state it holds.
        if (*old == bytes) return true;
        // Only a file that decodes may become the backup; a damaged one must not push out a good backup, and
        // neither may one that holds less progress (defaults written over a lost file, say).
        if (auto previous = NrbfReader::decode(*old)) {
            auto backupBytes = engine::Files::readAll(BackupPath(path), nullptr, MaxLevelFileBytes);
            auto backup = backupBytes ? NrbfReader::decode(*backupBytes) : nullptr;
            // Equal progress still refreshes the backup, and a missing or undecodable one is
            // replaced. A failed backup write is only logged; the save itself goes on.
            if (backup && Progress(*backup) > Progress(*previous))
                engine::Log::warning("Level file backup kept: it holds more progress than " + path);
            else if (!engine::Files::writeAtomic(BackupPath(path), *old, &error))
                engine::Log::warning("Level file backup not written: " + error);
        }
    }
    if (!engine::Files::writeAtomic(path, bytes, &error)) {
        engine::Log::warning("Level file not saved: " + error);
        return false;
    }
    return true;
}

long FileUtils::Progress(const MapList& maps) {
    long progress = 0;
    // An open level with 3 stars counts 4, while a default list counts just 1 for its unlocked
    // first level. The clamp keeps a bad star value from outweighing real progress.
    for (const auto& m : maps)
        if (m) progress += (m->Locked ? 0 : 1) + std::clamp(m->Stars, 0, 3);
    return progress;
}

bool FileUtils::Update(const std::shared_ptr<Map>& map) {
    if (!map || !Maps) return false;
    for (auto& m : *Maps)
        if (m && m->Level == map->Level) {
            // Swaps the pointer, so the list now shares the caller's record, and holders of the
            // old one no longer see changes.
            m = map;
            break;
        }
    return Save();
}

bool FileUtils::SaveProgress(const std::shared_ptr<MapList>& maps, int lv, int stars, int bestScore) {
    if (!maps) return false;
    for (auto& m : *maps) {
        if (!m) continue;
        if (m->Level == lv) {
            // Stored without a comparison, so the caller must pass the best score, not the latest;
            // stars can only rise.
            m->HightScore = bestScore;
            if (stars > m->Stars) m->Stars = stars;
        }
        if (m->Level == lv + 1) {
            m->Locked = false;
            // Stopping here relies on ascending levels: the record for `lv` must come before `lv +
            // 1`. After the last level nothing is unlocked and the loop simply runs out.
            break;
        }
    }
    // Parked before the write, so a failure leaves the list where LoadOrCreateMaps() prefers it to
    // the older file.
    unsavedMaps = maps;
    if (!SaveUnsaved()) {
        engine::ShareSheet::showNotice(kSaveFailedNotice);
        return false;
    }
    engine::Log::line("saved!");
    return true;
}

bool FileUtils::SaveUnsaved() {
    if (!unsavedMaps) return true;
    FileUtils file;
    file.path = LevelFilePath();
    file.Maps = unsavedMaps;
    engine::Files::createFolder(LevelFolderPath());
    // Save() has logged why; the records stay in memory for the next try.
    if (!file.Save()) return false;
    unsavedMaps.reset();
    return true;
}

std::string FileUtils::FormatRecord(const Map& m) {
    char limit[32];
#if defined(__cpp_lib_to_chars)
    const char* limitEnd = std::to_chars(limit, limit + sizeof limit, m.LimitTime).ptr;
#else
    // Without floating-point to_chars (the browser build's C++ library): the fewest digits that read back
    // as the same float, which is what to_chars prints for the values a level file holds.
    int n = 0;
    // Nine significant digits identify any float. For 71, one digit gives "7e+01", which reads
    // back as 70, so the loop stops at two with "71".
    for (int digits = 1; digits <= 9; ++digits) {
        n = std::snprintf(limit, sizeof limit, "%.*g", digits, double(m.LimitTime));
        if (std::strtof(limit, nullptr) == m.LimitTime) break;
    }
    const char* limitEnd = limit + n;
#endif
    std::string fruits;
    for (size_t i = 0; i < m.Fruits.size(); ++i) fruits += (i ? "," : "") + std::to_string(m.Fruits[i]);
    return std::to_string(m.Level) + ' ' + std::to_string(m.TargetScore) + ' ' + std::string(static_cast<const char*>(limit), limitEnd) + ' ' +
           fruits + ' ' + std::to_string(m.Freeze) + ' ' + std::to_string(m.Power1) + ' ' + std::to_string(m.Power2) +
           ' ' + std::to_string(m.Power3) + ' ' + std::to_string(m.Stars) + ' ' + (m.Locked ? "True" : "False") + ' ' +
           std::to_string(m.HightScore);
}

int FileUtils::printLevels(const std::string& file, std::ostream& out, std::ostream& err) {
    FileUtils reader;
    reader.path = file;
    std::string why;
    auto maps = reader.load(&why);
    if (!maps) {
        err << file << ": " << why << '\n';
        return 1;
    }
    out << kRecordColumns << '\n';
    for (const auto& m : *maps) out << FormatRecord(*m) << '\n';
    return 0;
}

std::string FileUtils::KeepAside(const std::string& file, std::string_view tag) {
    for (int n = 1; n < 10000; ++n) {
        std::string name = file + "." + std::string(tag) + "-" + std::to_string(n);
        // Earlier kept files are never replaced: with "old-1" taken, the next is "old-2". A failed
        // rename is not retried under another number.
        if (engine::Files::exists(name)) continue;
        return engine::Files::rename(file, name) ? name : std::string();
    }
    return {};
}
