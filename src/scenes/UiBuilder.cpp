/*
 * Composes UI objects from a few primitives: `area` and `cover` create a placed or stretched box,
 * and the image, label and button calls add components and children to such a box. Dialogs stack a
 * backdrop, a card and a ribbon from the same calls. The builder keeps only the engine and a look,
 * whose numbers shape the captions, icons and dialogs.
 */
#include "scenes/UiBuilder.h"

#include "platform/core/Engine.h"
#include "platform/ui/ui.h"
#include "shell/PanelMotion.h"
#include "shell/rotation.h"

using namespace engine;

SceneObject& UiBuilder::area(SceneObject* parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size) {
    SceneObject& o = e_.create(std::move(name), parent);
    o.add<UiRect>(anchor, pos, size);
    return o;
}

SceneObject& UiBuilder::cover(SceneObject* parent, std::string name) {
    SceneObject& o = e_.create(std::move(name), parent);
    o.add<UiRect>().stretch();
    return o;
}

SceneObject& UiBuilder::fill(SceneObject* parent, std::string name, std::string img, Color color, bool blocks) {
    SceneObject& o = cover(parent, std::move(name));
    o.add<UiImage>(std::move(img), color).raycastTarget = blocks;
    return o;
}

SceneObject& UiBuilder::image(SceneObject* parent, std::string name, std::string img, Vec2 anchor, Vec2 pos, Vec2 size,
                              bool blocks) {
    SceneObject& o = area(parent, std::move(name), anchor, pos, size);
    o.add<UiImage>(std::move(img)).raycastTarget = blocks;
    return o;
}

UiText& UiBuilder::label(SceneObject* parent, std::string name, std::string text, const UiTextStyle& style, Vec2 anchor,
                         Vec2 pos, Vec2 size) {
    SceneObject& o = area(parent, std::move(name), anchor, pos, size);
    return style.addTo(o, text);
}

namespace {

// Takes both kinds of click without choosing between them: an OnClick made from a function has an
// empty target and method, and one made from a target has an empty function.
UiButton& addButton(SceneObject& b, OnClick click) {
    auto& button = b.add<UiButton>(std::move(click.run));
    button.bind(click.target, std::move(click.method));
    return button;
}

}  // namespace

SceneObject& UiBuilder::button(SceneObject* parent, std::string name, std::string caption, std::string face,
                               Vec2 anchor, Vec2 pos, Vec2 size, OnClick click) {
    SceneObject& b = area(parent, std::move(name), anchor, pos, size);
    // Added directly because `image` would turn raycastTarget off by default, and the face has to
    // catch the press.
    b.add<UiImage>(std::move(face));
    addButton(b, std::move(click));
    // The caption's text size follows the button's height, its box the look's inset: with the menu
    // look a 200 x 80 button gets a 176 x 80 box, with the play look 180 x 70.
    label(&b, "Label", std::move(caption), look_.caption.sized(size.y * textstyle::kButtonSizeOfHeight), {0.5f, 0.5f},
          look_.captionOffset, size - look_.captionInset);
    return b;
}

SceneObject& UiBuilder::iconButton(SceneObject* parent, std::string name, std::string icon, Vec2 anchor, Vec2 pos,
                                   float diameter, OnClick click) {
    SceneObject& b = area(parent, std::move(name), anchor, pos, {diameter, diameter});
    b.add<UiImage>("button_round");
    addButton(b, std::move(click));
    // A diameter of 100 gives an icon of 52 in the menu look and 58 in the play look.
    const float side = diameter * look_.iconOfDiameter;
    image(&b, "Icon", std::move(icon), {0.5f, 0.5f}, look_.iconOffset, {side, side});
    return b;
}

SceneObject& UiBuilder::dialog(SceneObject* parent, std::string name, std::string title, Vec2 size, Vec2 pos) {
    // `name` is copied here, not moved, because the card's name is made from it on the next line.
    SceneObject& backdrop = fill(parent, name, "", look_.backdrop, true);
    SceneObject& card = image(&backdrop, name + "Panel", "panel", {0.5f, 0.5f}, pos, size, true);
    backdrop.add<PanelMotion>().card = card.ref();
    ribbon(card, std::move(title));
    return card;
}

SceneObject& UiBuilder::ribbon(SceneObject& card, std::string title) {
    // The width is read back from the card's UiRect, so the card needs one. A 480 wide card gets a
    // 520 x 96 ribbon in the menu look; a 400 wide one gets 344 x 86 in the play look.
    const float width = card.get<UiRect>()->size.x;
    const Vec2 size{width * look_.ribbonWidthOfCard + look_.ribbonExtraWidth,
                    look_.ribbonHeight + width * look_.ribbonHeightOfWidth};
    SceneObject& ribbon = image(&card, "Header", "panel_header", {0.5f, 0}, {0, look_.ribbonTop}, size);
    // The title keeps to the ribbon's band, between its folds.
    label(&ribbon, "Title", std::move(title), look_.title, {0.5f, 0.5f}, {0, size.y * textstyle::kRibbonBandLift},
          {size.x * textstyle::kRibbonBand, size.y * textstyle::kRibbonBandHeight})
        .margin = 1;
    return ribbon;
}

SceneObject& UiBuilder::closeButton(SceneObject& card, std::function<void()> alsoOnClose) {
    // With its centre 20 inside both edges and a radius of 38, the button sticks out 18 past the
    // corner. The card must have a parent, since that is the object it hides.
    SceneObject& close = iconButton(&card, "CloseButton", "icon_close", {1, 0}, {-20, 20}, 76,
                                    [screenRef = card.parent()->ref(), also = std::move(alsoOnClose)] {
                                        if (also) also();
                                        if (auto* s = screenRef.get()) s->setActive(false);
                                    });
    close.get<UiButton>()->cancel = true;
    return close;
}

// Each decoration is named "Deco", so a search by name can't tell several under one parent apart.
SceneObject& UiBuilder::turningImage(SceneObject* parent, std::string img, Vec2 anchor, Vec2 pos, float size,
                                     float alpha) {
    SceneObject& d = image(parent, "Deco", std::move(img), anchor, pos, {size, size});
    d.get<UiImage>()->color = Color::white().withAlpha(alpha);
    d.add<rotation>();
    return d;
}
