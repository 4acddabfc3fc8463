#include "scenes/Scenes.h"

#include "platform/Engine.h"
#include "scenes/ConsentScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/MapScene.h"
#include "scenes/PlayScene.h"
#include "scenes/WelcomeScene.h"

void registerAllScenes(engine::Engine& engine) {
    engine.registerScene(0, {"consent"}, buildConsentScene);
    engine.registerScene(1, {"loading"}, buildLoadingScene);
    engine.registerScene(2, {"welcome"}, buildWelcomeScene);
    engine.registerScene(3, {"Play", "play"}, buildPlayScene);
    engine.registerScene(4, {"map"}, buildMapScene);
}
