#pragma once
#include <functional>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"

namespace engine {

// A press-and-release target over its object's UiRect. A click is a press and a release over the
// same button, with no scroll drag in between; the topmost raycast target under the pointer decides
// (a child image of the button counts as the button).
class UiButton : public Cloneable<UiButton, Behaviour> {
public:
    UiButton() = default;
    explicit UiButton(std::function<void()> handler) : onClick(std::move(handler)) {}

    std::function<void()> onClick;
    // The scene-data binding: on click, callMethod(methodName) on every behaviour of `target`.
    ObjectRef target;
    std::string methodName;
    void bind(ObjectRef obj, std::string method) {
        target = obj;
        methodName = std::move(method);
    }
    // What onClick captures shares the button's bytes but is no field of it: its one handle field,
    // `target`, is listed in references(), so the unlisted-handle check has nothing to read here.
    std::vector<std::byte> copiedBytes() const override { return {}; }

    bool interactable = true;
    // The way out of its panel (close, back, No): the back key presses it while the panel is on top.
    bool cancel = false;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};  // multiplies the image of the button while held
    float pressedScale = 0.95f;
    float hoverBrighten = 0.14f;  // how much lighter its image is drawn while a mouse rests on it

    // Runs the handler and the bound method, as a real click would.
    void click();
    // Held down with the pointer still over it: drawn with the pressed look.
    bool pressed() const { return pressed_; }
    // A mouse rests on it with no button down, and it would take a press.
    bool hovered() const { return hovered_; }

    void references(RefVisitor& v) override { v(target); }
    void onCreate() override;  // makes sure the engine dispatches the pointer to the UI

private:
    friend class UiSystem;
    bool pressed_ = false;
    bool hovered_ = false;
};

}  // namespace engine
