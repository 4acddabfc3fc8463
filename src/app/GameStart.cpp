#include "app/GameStart.h"

#include <algorithm>
#include <cctype>

#include "shell/FlowAutoplay.h"
#include "levels/Data.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiFocus.h"
#include "play/BoardCursor.h"
#include "play/AutoplaySkill.h"
#include "play/Autoplayer.h"
#include "board/GlobalValues.h"
#include "scenes/Scenes.h"
#include "scenes/SceneBasics.h"
#include "services/GameManager.h"
#include "shell/LanguageChoice.h"
#include "shell/MenuAutoplay.h"

namespace {

// What picking a level in the level list does: the level file is read (created or recovered as
// needed) and the play state takes that very list and the level.
void pickLevel(int level) {
    Data reader;
    reader.LoadOrCreateMaps();
    GlobalValues::Maps = Data::maps;
    if (level > 0) GlobalValues::level = level;
}

}  // namespace

void GameStart::apply(engine::Engine& engine, const RunOptions& o) {
    // Before the first scene, so the autoplayer's pointer reaches the UI in the frame it is scripted.
    const std::string& s = o.scene;
    LanguageChoice::apply(engine, !o.headless);
    // Keys and pads: the board's cursor first, so that it can take the keys before the UI focus.
    BoardCursor::install(engine);
    engine::UiFocus::of(engine);
    if (o.autoplay) {
        Autoplayer& player = Autoplayer::install(engine);
        if (auto skill = AutoplaySkill::named(o.autoplaySkill)) player.setSkill(*skill, o.seed);
        MenuAutoplay::install(player);
        FlowAutoplay::install(player, isPlayScene(s));
    }
    if (isPlayScene(s)) {
        pickLevel(o.level);
        // What the menu would have made by now: the music player and, once per run, the ads manager.
        buildMusicPlayer(engine);
        GameManager::createOncePerRun(engine, GameManager::buildTemplate(engine));
    }
    const bool numeric = !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
    if (s.empty()) engine.loadSceneNow(0);
    else if (numeric) engine.loadSceneNow(std::stoi(s));
    else engine.loadSceneNow(s);
}

bool GameStart::finished(engine::Engine& engine) {
    const Autoplayer* player = engine.system<Autoplayer>();
    return player && player->finished;
}
