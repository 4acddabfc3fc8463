/*
 * Keeps one table of scenes, each with a build index, accepted names and a builder function, and
 * answers the questions about scenes from it. Registration hands the entries to the engine, while
 * the lookups compare a text with the decimal index or a name, case included.
 */
#include "scenes/Scenes.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/core/Engine.h"
#include "scenes/ConsentScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/MapScene.h"
#include "scenes/PlayScene.h"
#include "scenes/WelcomeScene.h"

namespace {

struct Entry {
    int index;
    std::vector<std::string> names;
    void (*build)(engine::Engine&);
};

// Every scene of the game, by build index. The command line, its messages and the tests read this list.
const std::vector<Entry>& table() {
    static const std::vector<Entry> scenes = {
        {0, {"consent"}, buildConsentScene},
        {1, {"loading"}, buildLoadingScene},
        {2, {"welcome"}, buildWelcomeScene},
        {3, {"Play", "play"}, buildPlayScene},
        {4, {"map"}, buildMapScene},
    };
    return scenes;
}

}  // namespace

void registerAllScenes(engine::Engine& engine) {
    for (const Entry& e : table()) engine.registerScene(e.index, e.names, e.build);
}

std::vector<int> sceneIndexes() {
    std::vector<int> out;
    for (const Entry& e : table()) out.push_back(e.index);
    return out;
}

std::string sceneList() {
    std::string list;
    for (const Entry& e : table()) {
        std::string names;
        for (const auto& n : e.names) names += (names.empty() ? "" : " or ") + n;
        // The separator is picked by position: none before the first entry, " or " before the one
        // whose index equals the last entry's, ", " otherwise. Indexes must therefore be unique.
        list += (list.empty() ? "" : e.index == table().back().index ? " or " : ", ") + std::to_string(e.index) +
                " " + names;
    }
    return list;
}

bool isPlayScene(const std::string& scene) {
    // The entry is found by its builder, so renumbering or renaming it needs no change here. "3",
    // "Play" and "play" match; "PLAY" and "03" do not.
    for (const Entry& e : table())
        if (e.build == buildPlayScene)
            return scene == std::to_string(e.index) || std::find(e.names.begin(), e.names.end(), scene) != e.names.end();
    return false;
}

std::string unknownSceneMessage(const std::string& scene) {
    for (const Entry& e : table()) {
        if (std::to_string(e.index) == scene) return {};
        for (const auto& n : e.names)
            if (n == scene) return {};
    }
    return "no scene is called '" + scene + "'; the scenes are " + sceneList();
}
