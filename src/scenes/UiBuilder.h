#pragma once
// Makes the UI objects every scene builder puts together: areas, images, labels, buttons, dialogs
// with a ribbon title. Every call takes the parent first (null for a root), then the object's name,
// then what it shows, then where it stands: the anchor on the parent, the position of its centre
// from that anchor and its size, in reference units of the 540 x 960 layout. A button then takes
// what a click does.
//
// The menus and the play scene have a look each (`UiLook`): their buttons' captions and icons and
// their dialogs' backdrops and ribbons differ by a few units and shades, tuned apart on purpose.
#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/Color.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Vec2.h"
#include "ui/Palette.h"
#include "ui/UiTextStyle.h"

namespace engine {
class Engine;
class SceneObject;
class UiText;
}  // namespace engine

struct UiLook {
    // A button's caption: its text style (sized to the button's height), its offset from the
    // button's centre and how much narrower and lower than the button its box is.
    UiTextStyle caption;
    engine::Vec2 captionOffset;
    engine::Vec2 captionInset;
    // An icon button's icon: its offset from the button's centre and its size as a share of the
    // button's diameter.
    engine::Vec2 iconOffset;
    float iconOfDiameter;
    // A dialog: the colour dimming what lies below, the title's style, how far below the card's top
    // edge the ribbon's centre sits, and the ribbon's size from the card's width:
    // {width * ribbonWidthOfCard + ribbonExtraWidth, ribbonHeight + width * ribbonHeightOfWidth}.
    engine::Color backdrop;
    UiTextStyle title;
    float ribbonTop;
    float ribbonWidthOfCard, ribbonExtraWidth, ribbonHeight, ribbonHeightOfWidth;
};

namespace uilook {
inline constexpr UiLook kMenu{.caption = textstyle::kButton,
                              .captionOffset = {0, -3},
                              .captionInset = {24, 0},
                              .iconOffset = {0, 0},
                              .iconOfDiameter = 0.52f,
                              .backdrop = palette::kBackdrop,
                              .title = textstyle::kTitle,
                              .ribbonTop = 4,
                              .ribbonWidthOfCard = 1,
                              .ribbonExtraWidth = 40,
                              .ribbonHeight = 96,
                              .ribbonHeightOfWidth = 0};
// Over a level: a lighter dim that keeps the board in view, and ribbons in proportion to the card.
inline constexpr UiLook kPlay{.caption = textstyle::kPlayButton,
                              .captionOffset = {0, -4},
                              .captionInset = {20, 10},
                              .iconOffset = {0, -2},
                              .iconOfDiameter = 0.58f,
                              .backdrop = palette::kDim,
                              .title = textstyle::kPlayTitle,
                              .ribbonTop = 10,
                              .ribbonWidthOfCard = 0.86f,
                              .ribbonExtraWidth = 0,
                              .ribbonHeight = 0,
                              .ribbonHeightOfWidth = 0.215f};
}  // namespace uilook

// What a click on a button does: a method called by name on the behaviours of an object (the scene
// data's way, which the button-bindings test checks), a function, or nothing yet (set later).
struct OnClick {
    OnClick() = default;
    OnClick(engine::ObjectRef target, std::string method) : target(target), method(std::move(method)) {}
    template <class F>
        requires std::is_invocable_r_v<void, F>
    OnClick(F f) : run(std::move(f)) {}

    engine::ObjectRef target;
    std::string method;
    std::function<void()> run;
};

class UiBuilder {
public:
    explicit UiBuilder(engine::Engine& e, const UiLook& look = uilook::kMenu) : e_(e), look_(look) {}

    engine::Engine& engine() const { return e_; }

    // Nothing drawn: a box that groups and places its children.
    engine::SceneObject& area(engine::SceneObject* parent, std::string name, engine::Vec2 anchor, engine::Vec2 pos,
                              engine::Vec2 size);
    // A box covering its whole parent.
    engine::SceneObject& cover(engine::SceneObject* parent, std::string name);
    // An image covering its whole parent, tinted `color` (a plain colour when `image` is empty); `blocks`
    // makes it catch the presses meant for what lies below.
    engine::SceneObject& fill(engine::SceneObject* parent, std::string name, std::string image, engine::Color color,
                              bool blocks);
    // An image; `blocks` as for `fill`.
    engine::SceneObject& image(engine::SceneObject* parent, std::string name, std::string image, engine::Vec2 anchor,
                               engine::Vec2 pos, engine::Vec2 size, bool blocks = false);
    engine::UiText& label(engine::SceneObject* parent, std::string name, std::string text, const UiTextStyle& style,
                          engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size);
    // A button with a caption on the image `face`.
    engine::SceneObject& button(engine::SceneObject* parent, std::string name, std::string caption, std::string face,
                                engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, OnClick click);
    // A round button carrying a white icon.
    engine::SceneObject& iconButton(engine::SceneObject* parent, std::string name, std::string icon,
                                    engine::Vec2 anchor, engine::Vec2 pos, float diameter, OnClick click);
    // A dialog: a dimmed, input-blocking backdrop over its whole parent (the screen) carrying a cream
    // card with a ribbon title, which comes in each time the backdrop is shown. Returns the card, named
    // `name` + "Panel"; its parent, the backdrop named `name`, is what is shown and hidden.
    engine::SceneObject& dialog(engine::SceneObject* parent, std::string name, std::string title, engine::Vec2 size,
                                engine::Vec2 pos);
    // The ribbon along the top edge of `card` with its title.
    engine::SceneObject& ribbon(engine::SceneObject& card, std::string title);
    // A dialog's round close button at its card's top-right corner: it hides the dialog, and the back
    // key presses it while the dialog is on top. `alsoOnClose` runs first, when given.
    engine::SceneObject& closeButton(engine::SceneObject& card, std::function<void()> alsoOnClose = {});
    // A slowly turning decoration.
    engine::SceneObject& turningImage(engine::SceneObject* parent, std::string image, engine::Vec2 anchor,
                                      engine::Vec2 pos, float size, float alpha = 1);

private:
    engine::Engine& e_;
    UiLook look_;
};
