// The game's process-wide state: every static field its classes declare is in its owner's list, so
// ProcessState::reset(), and with it every test's fresh start, cannot miss one; and reset() puts the
// listed fields back to the values the program starts with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/GlobalValues.h"
#include "levels/PlayerInfo.h"
#include "platform/core/ProcessState.h"
#include "session/TraverseScreenScript.h"

namespace fs = std::filesystem;

namespace {

// "Class::field" for each static data member a header declares that the program may change: neither
// const nor constexpr, and no function.
std::vector<std::string> declaredStatics(const std::string& header) {
    static const std::regex owner(R"(^\s*(?:class|struct)\s+(\w+)\b[^;]*$)");
    static const std::regex member(R"(^\s*static\s+(?:inline\s+)?(.*)$)");
    std::vector<std::string> out;
    std::vector<std::pair<std::string, int>> owners;  // the classes open at this line, with their depth
    int depth = 0;
    std::istringstream in(header);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, owner)) owners.emplace_back(m[1], depth);
        depth += int(std::count(line.begin(), line.end(), '{')) - int(std::count(line.begin(), line.end(), '}'));
        const std::string current = owners.empty() ? "" : owners.back().first;
        while (!owners.empty() && depth <= owners.back().second && line.find('}') != std::string::npos) owners.pop_back();
        if (!std::regex_match(line, m, member)) continue;
        const std::string rest = m[1];
        if (rest.starts_with("const ") || rest.starts_with("constexpr ")) continue;
        // The declarator before any initialiser, template arguments left out: a function has "(" in it.
        std::string decl;
        int angle = 0;
        for (char c : rest.substr(0, rest.find_first_of("={;"))) {
            angle += c == '<' ? 1 : c == '>' ? -1 : 0;
            if (angle == 0 && c != '>') decl += c;
        }
        if (decl.find('(') != std::string::npos) continue;
        std::smatch name;
        static const std::regex last(R"((\w+)\s*$)");
        if (std::regex_search(decl, name, last)) out.push_back(current + "::" + name[1].str());
    }
    return out;
}

// The static fields of the game's headers under `root` (its folders besides the engine) that no
// owner's list names, as "path: Class::field".
std::vector<std::string> forgotten(const fs::path& root, const std::vector<std::string>& kept) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path rel = fs::relative(entry.path(), root);
        if (*rel.begin() == "platform" || entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& name : declaredStatics(text.str()))
            if (std::find(kept.begin(), kept.end(), name) == kept.end()) out.push_back(rel.string() + ": " + name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ProcessState, EveryStaticFieldOfTheGameIsInItsOwnersList) {
    EXPECT_EQ(forgotten(PLUMTANGLE_SOURCE, engine::ProcessState::names()), std::vector<std::string>{});
}

// The scan itself: a field planted in a small tree and left out of the list is reported, whatever
// its form; constants and functions are not fields.
TEST(ProcessState, AFieldLeftOutOfTheListIsReported) {
    const struct {
        const char* line;
        const char* reported;  // empty: not a field
    } cases[] = {
        {"    static inline int32_t planted = 0;", "Owner::planted"},
        {"    static inline std::vector<engine::ObjectRef> planted;", "Owner::planted"},
        {"    static inline std::array<int32_t, 4> planted{1, 0, 0, 0};", "Owner::planted"},
        {"    static inline std::function<void()> planted;", "Owner::planted"},
        {"    static std::string planted;  // defined in the .cpp", "Owner::planted"},
        {"    static inline Owner* planted = nullptr;", "Owner::planted"},
        {"    static inline const std::string planted = \"x\";", ""},
        {"    static constexpr int planted = 3;", ""},
        {"    static void planted(int level);", ""},
        {"    static bool planted() { return true; }", ""},
    };
    const fs::path root = fs::temp_directory_path() / ("plumtangle-statics-" + std::to_string(::getpid()));
    fs::create_directories(root / "board");
    fs::create_directories(root / "platform" / "core");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A nested type before the field: the field is still the outer class's.
        std::ofstream(root / "board" / "Owner.h") << "#pragma once\nclass Owner {\npublic:\n"
                                                     "    struct Inner {\n        int x = 0;\n    };\n"
                                                     "    static inline int32_t listed = 0;\n"
                                                  << c.line << "\n};\n";
        // The engine's own statics are its business, not the game's list.
        std::ofstream(root / "platform" / "core" / "Clock.h") << "class Clock {\n    static inline int ticks = 0;\n};\n";
        const std::vector<std::string> expected =
            *c.reported ? std::vector<std::string>{std::string("board/Owner.h: ") + c.reported} : std::vector<std::string>{};
        EXPECT_EQ(forgotten(root, {"Owner::listed"}), expected);
    }
    fs::remove_all(root);
}

TEST(ProcessState, ResetPutsBackWhatTheProgramStartsWith) {
    GlobalValues::Score = 4200;
    GlobalValues::level = 17;
    GlobalValues::FruitCollect = {5};
    PlayerInfo::themesUnlocked = {1, 1, 1, 1};
    PlayerInfo::showLikeWindowAgain = 0;
    TraverseScreenScript::isMusic = false;
    engine::ProcessState::reset();
    EXPECT_EQ(GlobalValues::Score, 0);
    EXPECT_EQ(GlobalValues::level, 1);
    EXPECT_EQ(GlobalValues::FruitCollect, (std::vector<int32_t>{1, 2, 3, 4, 8}));
    EXPECT_EQ(PlayerInfo::themesUnlocked, (std::array<int32_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(PlayerInfo::showLikeWindowAgain, 1);
    EXPECT_TRUE(TraverseScreenScript::isMusic);
}

}  // namespace
