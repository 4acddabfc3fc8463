#pragma once
// The level list's data side: the built-in level table, the default level rules and the start-up of the level
// file. The level list screen calls LoadOrCreateMaps() when it starts, then builds its buttons from `maps`.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "levels/Map.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/ProcessState.h"

namespace engine {
class SceneObject;
class UiImage;
}  // namespace engine

// Also the level list screen's behaviour: on start it reads the level file and builds one button per
// record under the scroll area's content.
class Data : public engine::Cloneable<Data, engine::Behaviour> {
public:
    static constexpr int totalLevels = 300;
    // The records read at the last start; the play state holds this very list once a level is picked.
    static inline std::shared_ptr<MapList> maps;
    // The five tile kinds of every level, row i for level i + 1.
    static const std::array<std::array<int32_t, 5>, totalLevels> temp;

    std::string path;

    // Scene data of the level list.
    std::vector<std::string> MapStar;  // faces: locked, no star, one, two, three stars
    engine::ObjectRef buttonTemplate;
    engine::ObjectRef buttonParent_Content;
    float no_of_button_in_row = 5;
    int32_t buttonHeight_Y = 90;
    int32_t buttonDistance_Y = 20;

    void onStart() override;
    void references(engine::RefVisitor& v) override { v(buttonTemplate, buttonParent_Content); }
    void Show(const Map& mapt);
    void setStar(const Map& m, engine::UiImage* image) const;
    void setNumber(const Map& m, engine::SceneObject& button) const;

    // Reads the level file into `maps`, creating, rebuilding or recovering it as needed. Always ends with
    // `totalLevels` records in `maps`.
    void LoadOrCreateMaps();
    void defaultMap();
    void reInitializeMap();

    // The default record of level index i (0 to 299).
    static std::shared_ptr<Map> DefaultRecord(int i);
    static std::shared_ptr<MapList> DefaultRecords();
    // Puts back what no game could have written: a record whose level parameters are out of range takes
    // the default rules of its level and keeps its progress; stars or a best score out of range become 0.
    // Returns one line per repair.
    static std::vector<std::string> checkRecords(MapList& records);

private:
    bool write(const std::shared_ptr<MapList>& records);
    std::shared_ptr<MapList> recover(const std::string& why);
    std::shared_ptr<MapList> repaired(std::shared_ptr<MapList> records, const std::string& from, bool isMainFile);

    std::shared_ptr<MapList> lastBuilt_;  // what defaultMap/reInitializeMap built, for when writing fails

    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(Data::maps)};
};
