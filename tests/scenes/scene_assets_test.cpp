// Every picture and sound the game's scenes name exists: the walk reads what each scene, panel and
// template builds (pictures of images and sprites, clips of sound sources, hidden ones included) and
// the name tables the behaviours switch pictures from while the game runs.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "../support/GameFixture.h"
#include "board/fruitSpawn.h"
#include "flow/IngameTutorial.h"
#include "levels/Data.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/UiImage.h"
#include "scenes/Scenes.h"

namespace {

struct SceneAssets : GameFixture {
    std::set<std::string> pictures, sounds;

    void collect() {
        for (engine::SceneObject* o : eng.liveObjects()) {
            for (auto* i : o->getAll<engine::UiImage>()) pictures.insert(i->image);
            for (auto* s : o->getAll<engine::SpriteDisplay>()) pictures.insert(s->image);
            for (auto* a : o->getAll<engine::AudioSource>()) sounds.insert(a->clip);
            for (auto* f : o->getAll<fruitSpawn>())
                for (const fruitSpawn::themes& t : f->looks()) {
                    pictures.insert(t.themeSpriteShadow.begin(), t.themeSpriteShadow.end());
                    pictures.insert(t.themeSpriteStroke.begin(), t.themeSpriteStroke.end());
                    pictures.insert({t.themeBackground, t.themeForeground});
                }
            for (auto* d : o->getAll<Data>()) pictures.insert(d->MapStar.begin(), d->MapStar.end());
            for (auto* t : o->getAll<IngameTutorial>()) pictures.insert(t->tutorialImages.begin(), t->tutorialImages.end());
        }
        pictures.erase("");  // a plain rectangle
        sounds.erase("");    // a source that only plays one-shots by name
    }
};

}  // namespace

TEST_F(SceneAssets, EveryPictureAndSoundOfEverySceneExists) {
    GameManager::createOncePerRun(eng, GameManager::buildTemplate(eng));
    for (int index : sceneIndexes()) {
        eng.loadSceneNow(index);
        step(2);
        collect();
    }
    // The adverts' looks are made when one shows: the banner, once loaded, and a full-screen advert.
    stepSeconds(1);
    GameManager::of(eng)->watchSkipableVideoAd();
    step(2);
    collect();
    const std::filesystem::path assets = PLUMTANGLE_SOURCE_ASSETS;
    for (const std::string& p : pictures) EXPECT_TRUE(std::filesystem::exists(assets / (p + ".svg"))) << p;
    const std::vector<std::string> recipes = engine::Synth::names();
    for (const std::string& s : sounds) EXPECT_TRUE(std::count(recipes.begin(), recipes.end(), s)) << s;
    EXPECT_GT(pictures.size(), 60u) << "the walk saw the scenes' pictures, not an empty scene";
}
