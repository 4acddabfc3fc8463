/*
 * Builds the shared pieces of the front end as scene objects: placed rects, pictures, labels,
 * buttons, dialogs, the camera and the music player. The helpers stack: node creates an object
 * with a UiRect, and picture, label and the two button builders add their components to what it
 * returns. A dialog is a cover as backdrop with a node as panel inside it, and closeButton relies
 * on that parent link to find what to hide. No state is kept here between calls; callers go on
 * with the references they get back.
 */
#include "scenes/FrontEndUi.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipCache.h"
#include "platform/core/Engine.h"
#include "platform/render/MainCamera.h"
#include "platform/ui/ui.h"
#include "session/TraverseScreenScript.h"
#include "shell/PanelMotion.h"
#include "shell/rotation.h"

using namespace engine;

namespace frontui {

SceneObject& node(Engine& e, SceneObject* parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size) {
    SceneObject& o = e.create(std::move(name), parent);
    o.add<UiRect>(anchor, pos, size);
    return o;
}

SceneObject& cover(Engine& e, SceneObject* parent, std::string name) {
    SceneObject& o = e.create(std::move(name), parent);
    o.add<UiRect>().stretch();
    return o;
}

SceneObject& picture(Engine& e, SceneObject* parent, std::string name, std::string image, Vec2 anchor, Vec2 pos,
                     Vec2 size) {
    SceneObject& o = node(e, parent, std::move(name), anchor, pos, size);
    // A picture takes no presses, so the icon that roundButton lays over its own face does not
    // swallow the click.
    o.add<UiImage>(std::move(image)).raycastTarget = false;
    return o;
}

UiText& label(Engine& e, SceneObject* parent, std::string name, std::string text, float fontSize, Color color,
              Vec2 anchor, Vec2 pos, Vec2 size, bool outlined) {
    // Works on a copy of kFrontLabel and passes it to the overload that takes a style, so text is
    // added in one place only.
    UiTextStyle style = textstyle::kFrontLabel.sized(fontSize);
    style.color = color;
    style.outlined = outlined;
    return label(e, parent, std::move(name), std::move(text), style, anchor, pos, size);
}

UiText& label(Engine& e, SceneObject* parent, std::string name, std::string text, const UiTextStyle& style, Vec2 anchor,
              Vec2 pos, Vec2 size) {
    SceneObject& o = node(e, parent, std::move(name), anchor, pos, size);
    return style.addTo(o, text);
}

SceneObject& wideButton(Engine& e, SceneObject* parent, std::string name, std::string text, std::string face,
                        Vec2 anchor, Vec2 pos, Vec2 size, ObjectRef target, std::string method) {
    SceneObject& b = node(e, parent, std::move(name), anchor, pos, size);
    b.add<UiImage>(std::move(face));
    b.add<UiButton>().bind(target, std::move(method));
    // The text size is a fixed share of the button's height, so a taller button gets larger text.
    // The label is 24 units narrower than the button, which keeps 12 free at each end.
    label(e, &b, "Label", std::move(text), textstyle::kButton.sized(size.y * textstyle::kButtonSizeOfHeight),
          {0.5f, 0.5f}, {0, -3}, {size.x - 24, size.y});
    return b;
}

SceneObject& roundButton(Engine& e, SceneObject* parent, std::string name, std::string icon, Vec2 anchor, Vec2 pos,
                         float diameter, ObjectRef target, std::string method) {
    SceneObject& b = node(e, parent, std::move(name), anchor, pos, {diameter, diameter});
    b.add<UiImage>("button_round");
    b.add<UiButton>().bind(target, std::move(method));
    // The icon spans 52% of the button: a diameter of 76 gives an icon of about 39.5.
    picture(e, &b, "Icon", std::move(icon), {0.5f, 0.5f}, {0, 0}, {diameter * 0.52f, diameter * 0.52f});
    return b;
}

SceneObject& closeButton(Engine& e, SceneObject& panel) {
    SceneObject& close = roundButton(e, &panel, "CloseButton", "icon_close", {1, 0}, {-20, 20}, 76, {}, "");
    close.get<UiButton>()->cancel = true;
    // The panel must have a parent, since it is dereferenced at once; dialog gives it one. The
    // handler keeps a ref and looks it up on the click, so a backdrop that is gone by then is
    // passed over.
    close.get<UiButton>()->onClick = [screenRef = panel.parent()->ref()] {
        if (auto* s = screenRef.get()) s->setActive(false);
    };
    return close;
}

SceneObject& dialog(Engine& e, SceneObject* parent, std::string name, std::string title, Vec2 size, Vec2 pos) {
    // The name is copied here, not moved, because the panel's name is made from it two lines down.
    SceneObject& backdrop = cover(e, parent, name);
    backdrop.add<UiImage>("", kBackdrop);  // catches presses meant for what lies below
    SceneObject& panel = node(e, &backdrop, name + "Panel", {0.5f, 0.5f}, pos, size);
    panel.add<UiImage>("panel");
    backdrop.add<PanelMotion>().card = panel.ref();
    // The ribbon is 40 units wider than the panel and so stands out 20 at each side: a panel of
    // 470 gets a ribbon of 510.
    const Vec2 ribbonSize{size.x + 40, 96};
    SceneObject& ribbon = picture(e, &panel, "Header", "panel_header", {0.5f, 0}, {0, 4}, ribbonSize);
    // The title keeps to the ribbon's band, between its folds.
    const Vec2 band{ribbonSize.x * textstyle::kRibbonBand, ribbonSize.y * textstyle::kRibbonBandHeight};
    label(e, &ribbon, "Title", std::move(title), textstyle::kTitle, {0.5f, 0.5f}, {0, ribbonSize.y * textstyle::kRibbonBandLift},
          band)
        .margin = 1;
    return panel;
}

void camera(Engine& e) {
    SceneObject& cam = e.create("Main Camera");
    cam.add<MainCamera>().clearColor = kPlum;
}

SceneObject& musicPlayer(Engine& e) {
    SceneObject& m = e.create("SoundEff");
    auto& src = m.add<AudioSource>("music_menu", 1.0f, true);  // the scores carry the music's level
    src.setMute(true);
    auto& player = m.add<TraverseScreenScript>();
    // 0: the menu theme; 1 and on: the play themes, which take turns every few levels
    player.musicClips = {"music_menu", "music_play", "music_play2"};
    ClipCache::prefetch(player.musicClips);  // rendered on a worker while the first scenes run
    return m;
}

SceneObject& turningDeco(Engine& e, SceneObject* parent, std::string image, Vec2 anchor, Vec2 pos, float size,
                         float alpha) {
    SceneObject& d = picture(e, parent, "Deco", std::move(image), anchor, pos, {size, size});
    d.get<UiImage>()->color = Color::white().withAlpha(alpha);
    d.add<rotation>();
    return d;
}

}  // namespace frontui
