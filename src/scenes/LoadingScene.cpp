#include "scenes/LoadingScene.h"

#include "platform/core/Engine.h"
#include "platform/ui/ui.h"
#include "scenes/FrontEndUi.h"
#include "shell/Fading.h"
#include "shell/Screenresuluton.h"
#include "shell/loadingwait.h"

using namespace engine;
using namespace frontui;

void buildLoadingScene(Engine& e) {
    camera(e);
    musicPlayer(e);

    SceneObject& root = cover(e, nullptr, "LoadingCanvas");
    cover(e, &root, "Background").add<UiImage>("bg_3").raycastTarget = false;
    turningDeco(e, &root, "deco_cloud", {0, 0}, {90, 150}, 170, 0.35f);
    turningDeco(e, &root, "deco_flower", {1, 1}, {-80, -150}, 150, 0.5f);
    SceneObject& logo = picture(e, &root, "Logo", "logo", {0.5f, 0.5f}, {0, -60}, {480, 240});
    label(e, &root, "Loading", "Loading...", textstyle::kHeading, {0.5f, 0.5f}, {0, 150}, {400, 60});

    auto& fit = root.add<Screenresuluton>();
    fit.cube = logo.ref();
    root.add<loadingwait>();

    SceneObject& fade = e.create("ScaleScreen");
    auto& f = fade.add<Fading>();
    f.fadeOutTexture = "bg_fade";
}
