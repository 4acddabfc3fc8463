/*
 * Runs small scenes in an SdlWindow and looks at what WindowFrames has put there. The first test
 * tells pictures apart by colour: red for the loading scene, blue for the menu, green for a dialog
 * that must stay unseen. The second counts the textures in the window's cache while a panel fades
 * out. In both, e.frame() advances the game by 1/60 s and frames.show() follows it.
 */
#include "platform/render/sdl/WindowFrames.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/render/TextureCache.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/ui/ui.h"

using namespace engine;

namespace {

// A menu whose dialog stands open as built and is put away by its start step, as the game's menus are.
class HidesDialogOnStart : public Cloneable<HidesDialogOnStart, Behaviour> {
public:
    // Filled in by the scene builder before the start step runs; when it refers to nothing,
    // onStart hides nothing.
    ObjectRef dialog;
    void onStart() override {
        if (SceneObject* d = dialog.get()) d->setActive(false);
    }
    void references(RefVisitor& v) override { v(dialog); }
};

// The image is stretched over its parent, so whichever opaque one is on top decides the colour of
// a pixel.
void fullScreen(Engine& e, SceneObject* parent, const char* name, Color c, SceneObject** made = nullptr) {
    SceneObject& o = e.create(name, parent);
    o.add<UiRect>().stretch();
    o.add<UiImage>("", c);
    if (made) *made = &o;
}

// One point is enough because the scenes read here are flat colours over the whole window. A
// failed read fails the test without stopping it.
Color pixel(SdlWindow& w) {
    Color c{};
    EXPECT_TRUE(w.canvas().readPixel(20, 20, c));
    return c;
}

}  // namespace

TEST(WindowFrames, ANewSceneIsFirstShownAfterItsStartSteps) {
    // Has to come before the window is built. With overwrite 0, a driver already set in the
    // environment is kept.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/0);
    SdlWindow window;
    ASSERT_TRUE(window.ok()) << SDL_GetError();
    WindowFrames frames(window, 0);
    Engine e;
    e.registerScene(0, {"Loading"}, [](Engine& en) { fullScreen(en, nullptr, "Backdrop", {1, 0, 0, 1}); });
    e.registerScene(1, {"Menu"}, [](Engine& en) {
        SceneObject* root = nullptr;
        SceneObject* dialog = nullptr;
        fullScreen(en, nullptr, "Menu", {0, 0, 1, 1}, &root);
        // Covers the whole menu, so a dialog drawn open would turn the pixel green.
        fullScreen(en, root, "Dialog", {0, 1, 0, 1}, &dialog);
        root->add<HidesDialogOnStart>().dialog = dialog->ref();
    });
    e.loadSceneNow("Loading");
    e.frame(1.0f / 60);
    ASSERT_TRUE(frames.show(e));
    EXPECT_GT(pixel(window).r, 0.9f);

    e.loadScene("Menu");  // takes effect at the end of the frame
    e.frame(1.0f / 60);
    EXPECT_TRUE(e.sceneStarting());
    EXPECT_FALSE(frames.show(e)) << "the menu as built, its dialog still open, is not shown";
    EXPECT_GT(pixel(window).r, 0.9f) << "the last picture stays";

    // The loading screen's last picture fades out over the menu: the dialog never shows through.
    e.frame(1.0f / 60);
    EXPECT_FALSE(e.sceneStarting());
    ASSERT_TRUE(frames.show(e));
    EXPECT_GT(pixel(window).r, 0.9f) << "the new scene starts under the old picture";
    // Twenty frames are a third of a second, by which time the fade must be over. Green is checked
    // on each, since the dialog could show through at any point of it.
    for (int i = 0; i < 20; ++i) {
        e.frame(1.0f / 60);
        frames.show(e);
        EXPECT_LT(pixel(window).g, 0.1f) << "the dialog put away before the first picture, frame " << i;
    }
    const Color c = pixel(window);
    EXPECT_GT(c.b, 0.9f);
    EXPECT_LT(c.r, 0.1f);
}

TEST(WindowFrames, APanelsArtGoesOnceItsLastPictureHasFadedOut) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/0);
    SdlWindow window;
    ASSERT_TRUE(window.ok()) << SDL_GetError();
    WindowFrames frames(window, 0);
    Engine e;
    SceneObject* panel = nullptr;
    // The builder runs during loadSceneNow, so panel is null until then.
    e.registerScene(0, {"Menu"}, [&panel](Engine& en) {
        SceneObject& back = en.create("Backdrop");
        back.add<UiRect>().stretch();
        back.add<UiImage>("bg_1");
        SceneObject& p = en.create("Panel", &back);
        p.add<UiRect>().stretch();
        // 0.1 s is six frames: three frames after hiding, the panel is about half faded and needs
        // its art; after thirteen the fade is well over.
        p.get<UiRect>()->fadeOutSeconds = 0.1f;
        p.add<UiImage>("board_panel");
        panel = &p;
    });
    e.loadSceneNow("Menu");
    TextureCache& art = window.canvas().textures();
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            e.frame(1.0f / 60);
            frames.show(e);
        }
    };
    run(5);
    ASSERT_EQ(art.size(), 2u) << "the backdrop and the panel";

    panel->setActive(false);
    run(3);
    EXPECT_EQ(art.size(), 2u) << "the panel's picture is still fading out";
    run(10);
    EXPECT_EQ(art.size(), 1u) << "the panel's art went with its last picture; the backdrop's stays";
}
