#include "platform/ui/UiButton.h"

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/storage/Log.h"

namespace engine {

void UiButton::onCreate() { UiSystem::of(object().engine()); }

void UiButton::click() {
    // Copies: a handler may destroy or rebind this very button.
    auto handler = onClick;
    ObjectRef tgt = target;
    std::string method = methodName;
    if (handler) handler();
    if (method.empty()) return;
    bool answered = false;
    if (SceneObject* o = tgt.get())
        for (Behaviour* b : o->getAll<Behaviour>()) answered = b->callMethod(method) || answered;
    // A scene built with a misspelt or vanished handler name: the press would silently do nothing.
    if (!answered)
        Log::error("Button \"" + (ownerOrNull() ? object().name() : std::string()) + "\" has no handler \"" + method +
                   "\"" + (tgt ? " on \"" + tgt->name() + "\"" : std::string(" (its target is gone)")));
}

}  // namespace engine
