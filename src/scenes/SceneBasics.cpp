#include "scenes/SceneBasics.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipCache.h"
#include "platform/core/Engine.h"
#include "platform/render/MainCamera.h"
#include "platform/render/SpriteDisplay.h"
#include "session/TraverseScreenScript.h"
#include "ui/Palette.h"

using namespace engine;

void buildMenuCamera(Engine& e) {
    SceneObject& cam = e.create("Main Camera");
    cam.add<MainCamera>().clearColor = palette::kPlum;
}

SceneObject& buildMusicPlayer(Engine& e) {
    SceneObject& m = e.create("SoundEff");
    auto& src = m.add<AudioSource>("music_menu", 1.0f, true);  // the scores carry the music's level
    src.setMute(true);
    auto& player = m.add<TraverseScreenScript>();
    // 0: the menu theme; 1 and on: the play themes, which take turns every few levels
    player.musicClips = {"music_menu", "music_play", "music_play2"};
    ClipCache::prefetch(player.musicClips);  // rendered on a worker while the first scenes run
    return m;
}

SpriteDisplay& addSprite(SceneObject& on, std::string image, Vec2 size, int order, float alpha) {
    auto& s = on.add<SpriteDisplay>(std::move(image), size);
    s.sortingOrder = order;
    s.color.a = alpha;
    return s;
}

SceneObject& sprite(Engine& e, SceneObject* parent, std::string name, std::string image, Vec3 pos, Vec2 size,
                    int order) {
    SceneObject& o = e.create(std::move(name), parent);
    o.localPosition = pos;
    addSprite(o, std::move(image), size, order);
    return o;
}
