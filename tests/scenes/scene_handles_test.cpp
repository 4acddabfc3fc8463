// Every handle a behaviour of any scene, panel or template holds is in its references(): one left out
// would not follow a spawned copy, which would act on its template's objects, and the stale-handle
// check would not see it.
#include <string>
#include <vector>

#include "../support/GameFixture.h"
#include "scenes/Scenes.h"

TEST_F(GameFixture, EveryHandleOfEverySceneIsListed) {
    GameManager::createOncePerRun(eng, GameManager::buildTemplate(eng));
    for (int index : sceneIndexes()) {
        eng.loadSceneNow(index);
        step(2);  // the handles the behaviours take when they start
        SCOPED_TRACE(eng.activeSceneName());
        for (engine::SceneObject* o : eng.liveObjects()) {
            if (o->parent()) continue;  // each tree once, from its root
            for (const std::string& unlisted : eng.unlistedReferences(*o)) ADD_FAILURE() << unlisted;
        }
    }
}
