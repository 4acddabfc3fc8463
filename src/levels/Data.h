#pragma once
// The level list's data side: the built-in level table, the default level rules and the start-up of the level
// file. The level list screen calls LoadOrCreateMaps() when it starts, then builds its buttons from `maps`.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "levels/Map.h"

class Data {
public:
    static constexpr int totalLevels = 300;
    // The records read at the last start; the play state holds this very list once a level is picked.
    static inline std::shared_ptr<MapList> maps;
    // The five tile kinds of every level, row i for level i + 1.
    static const std::array<std::array<int32_t, 5>, totalLevels> temp;

    // Uniform integer in [lo, hiExclusive) for the random frozen-tile counts; unset, a generator seeded from
    // the system's entropy is used.
    static inline std::function<int(int lo, int hiExclusive)> randomRange;

    std::string path;

    // Reads the level file into `maps`, creating, rebuilding or recovering it as needed. Always ends with
    // `totalLevels` records in `maps`.
    void LoadOrCreateMaps();
    void defaultMap();
    void reInitializeMap();

    // The default record of level index i (0 to 299).
    static std::shared_ptr<Map> DefaultRecord(int i);
    static std::shared_ptr<MapList> DefaultRecords();

private:
    bool write(const std::shared_ptr<MapList>& records);
    std::shared_ptr<MapList> recover(const std::string& why);
    static int draw(int lo, int hiExclusive);

    std::shared_ptr<MapList> lastBuilt_;  // what defaultMap/reInitializeMap built, for when writing fails
};
