#include "platform/UiButton.h"

#include "platform/Behaviour.h"
#include "platform/SceneObject.h"
#include "platform/UiSystem.h"

namespace engine {

void UiButton::onCreate() { UiSystem::of(object().engine()); }

void UiButton::click() {
    // Copies: a handler may destroy or rebind this very button.
    auto handler = onClick;
    ObjectRef tgt = target;
    std::string method = methodName;
    if (handler) handler();
    if (!method.empty())
        if (SceneObject* o = tgt.get())
            for (Behaviour* b : o->getAll<Behaviour>()) b->callMethod(method);
}

}  // namespace engine
