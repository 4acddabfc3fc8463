#pragma once
// Reads and writes the level file. Writes replace the file atomically and keep the previous good file beside
// it as "<file>.bak", so an interrupted save never costs the player their progress.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "levels/Map.h"
#include "platform/core/ProcessState.h"

class FileUtils {
public:
    std::shared_ptr<MapList> Maps = std::make_shared<MapList>();
    std::string path;

    // A new list with the file's records, or nullptr (with the reason, byte offset included, in *why).
    std::shared_ptr<MapList> load(std::string* why = nullptr) const;
    bool Save();
    bool Update(const std::shared_ptr<Map>& map);

    // The progress save after level `lv` was won with `stars` stars and `bestScore` as the best score: updates
    // the records in `maps` themselves and rewrites the level file.
    // When the write fails (a full disk) the records keep the result, the reason is logged, the player sees
    // kSaveFailedNotice, and the list waits in `unsavedMaps` for the next save point or the end of the run.
    static bool SaveProgress(const std::shared_ptr<MapList>& maps, int lv, int stars, int bestScore);
    static constexpr const char* kSaveFailedNotice = "Progress not saved";
    static inline std::shared_ptr<MapList> unsavedMaps;
    // Writes `unsavedMaps` again; true when nothing is left unsaved.
    static bool SaveUnsaved();

    // Prints a header naming the columns, then one line per record ("1 1500 71 1,2,3,4,5 0 0 0 0 0 False 2000");
    // returns the process exit code.
    static int printLevels(const std::string& path, std::ostream& out, std::ostream& err);
    static std::string FormatRecord(const Map& map);
    // The header of a listing: the record's fields in the order FormatRecord writes them.
    static constexpr const char* kRecordColumns =
        "Level TargetScore LimitTime Fruits Freeze Power1 Power2 Power3 Stars Locked HightScore";
    // Unlocked levels plus stars won: what a save must never trade for less.
    static long Progress(const MapList& maps);

    static std::string LevelFolderPath();
    static std::string LevelFilePath();
    static std::string BackupPath(const std::string& path) { return path + ".bak"; }
    // Moves the file to "<path>.<tag>-<n>" with the first free n; returns that name, or "" when it failed.
    static std::string KeepAside(const std::string& path, std::string_view tag);

private:
    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(FileUtils::unsavedMaps)};
};
