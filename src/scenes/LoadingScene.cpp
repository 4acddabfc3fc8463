/*
 * Puts up the title card: camera and music player first, then a canvas with background, two
 * turning decorations, logo and caption. The loadingwait on the canvas and the Fading on an object
 * of its own take over once the scene runs; this code only creates and wires them.
 */
#include "scenes/LoadingScene.h"

#include "platform/core/Engine.h"
#include "platform/ui/ui.h"
#include "scenes/SceneBasics.h"
#include "scenes/UiBuilder.h"
#include "shell/Fading.h"
#include "shell/Screenresuluton.h"
#include "shell/loadingwait.h"

using namespace engine;
using namespace palette;

void buildLoadingScene(Engine& e) {
    UiBuilder ui{e};
    buildMenuCamera(e);
    buildMusicPlayer(e);

    SceneObject& root = ui.cover(nullptr, "LoadingCanvas");
    ui.cover(&root, "Background").add<UiImage>("bg_3").raycastTarget = false;
    ui.turningImage(&root, "deco_cloud", {0, 0}, {90, 150}, 170, 0.35f);
    ui.turningImage(&root, "deco_flower", {1, 1}, {-80, -150}, 150, 0.5f);
    SceneObject& logo = ui.image(&root, "Logo", "logo", {0.5f, 0.5f}, {0, -60}, {480, 240});
    ui.label(&root, "Loading", "Loading...", textstyle::kHeading, {0.5f, 0.5f}, {0, 150}, {400, 60});

    auto& fit = root.add<Screenresuluton>();
    // The logo has to exist by now, as its ref is handed over here.
    fit.cube = logo.ref();
    root.add<loadingwait>();

    SceneObject& fade = e.create("ScaleScreen");
    auto& f = fade.add<Fading>();
    f.fadeOutTexture = "bg_fade";
}
