// Every button of every scene, panel and template, hidden ones included, reaches a handler: a button
// bound by name to a method nobody binds would do nothing when pressed.
#include <string>
#include <vector>

#include "../support/GameFixture.h"
#include "platform/core/Behaviour.h"
#include "scenes/Scenes.h"

namespace {

struct ButtonBindings : GameFixture {
    // "scene: object -> method" for each button of the live scene that has no handler.
    std::vector<std::string> deadButtons(const std::string& scene) {
        std::vector<std::string> out;
        for (engine::SceneObject* o : eng.liveObjects()) {
            auto* b = o->get<engine::UiButton>();
            if (!b) continue;
            if (b->methodName.empty()) {
                if (!b->onClick) out.push_back(scene + ": " + o->name() + " has no handler at all");
                continue;
            }
            engine::SceneObject* target = b->target.get();
            bool found = false;
            if (target)
                for (engine::Behaviour* be : target->getAll<engine::Behaviour>()) found = found || be->hasMethod(b->methodName);
            if (!found)
                out.push_back(scene + ": " + o->name() + " -> " + (target ? target->name() : "(no target)") + "." + b->methodName);
        }
        return out;
    }
};

}  // namespace

TEST_F(ButtonBindings, EveryButtonOfEverySceneReachesAHandler) {
    GameManager::createOncePerRun(eng, GameManager::buildTemplate(eng));
    size_t walked = 0;
    for (int index : sceneIndexes()) {
        eng.loadSceneNow(index);
        for (engine::SceneObject* o : eng.liveObjects()) walked += o->get<engine::UiButton>() != nullptr;
        for (const std::string& dead : deadButtons(eng.activeSceneName())) ADD_FAILURE() << dead;
    }
    EXPECT_GT(walked, 40u);  // the walk saw the panels, not an empty scene
}
