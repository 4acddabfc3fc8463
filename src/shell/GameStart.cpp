/*
 * Loads the run's first scene: scene 0 for an empty name, an index for digits only, otherwise by
 * name.
 */
#include "shell/GameStart.h"

#include <algorithm>
#include <cctype>

#include "platform/Engine.h"

void GameStart::apply(engine::Engine& engine, const RunOptions& o) {
    const std::string& s = o.scene;
    // isdigit needs non-negative values, hence unsigned char.
    const bool numeric = !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
    if (s.empty()) engine.loadSceneNow(0);
    else if (numeric) engine.loadSceneNow(std::stoi(s));
    else engine.loadSceneNow(s);
}

bool GameStart::finished(engine::Engine&) { return autoplayDone; }
