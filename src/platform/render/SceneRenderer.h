#pragma once
#include <vector>

#include "platform/core/ObjectRef.h"
#include "platform/core/RectF.h"

namespace engine {

class Engine;
class Canvas;
class MainCamera;
class SpriteDisplay;
class UiImage;
class UiRect;
class UiText;

// One picture of the scene: letterbox bars and the camera's clear colour, the sprites by sorting
// order then z (further back first), the UI in hierarchy order, then the GUI pass and its overlays.
class SceneRenderer {
public:
    static void draw(Engine& e, Canvas& canvas);
    // In a window, has the art of the UI images the picture left hidden, and the later art of
    // those it shows, made ahead at the sizes they lay out to, so a panel or page coming up later
    // finds it ready. Returns how many rasters were queued.
    static int prefetchHidden(Engine& e, Canvas& canvas);
    // In a window, before the first picture of a scene: the largest art it shows (a backdrop, most
    // of the time) is started on the texture cache's worker, the rest queued behind it and made here
    // from the smallest up until this thread meets the worker, so the picture waits for about half
    // the rasterising rather than all of it in turn. Returns whether the largest went to the worker.
    static bool prepareFirstPicture(Engine& e, Canvas& canvas);

private:
    // The last entry of the UI list that hides the whole play area under opaque pixels (a
    // full-screen advert), or -1. In a window nothing before it is drawn: its textures can go, and
    // so can the time spent drawing what no one sees.
    static int lastCover(Canvas& canvas, const std::vector<UiRect*>& list, RectF pa);
    // The image of `r` when it may hide everything under it (whole, unturned, over the play area).
    static const UiImage* coverImage(const UiRect& r, RectF pa);
    // The camera's sprites, further back first; the first one paints the camera's colour under it
    // unless it covers the play area with opaque pixels (`backdropNeeded` is then cleared).
    // The live objects that carry sprites, with their sprites.
    struct SpriteHolder {
        ObjectId object;
        std::vector<SpriteDisplay*> sprites;
    };
    static const std::vector<SpriteHolder>& spriteHolders(Engine& e);
    static void drawSprites(Engine& e, Canvas& canvas, MainCamera& cam, RectF pa, bool& backdropNeeded);
    // The UI from entry `first` of the draw list on, each inside its own cut.
    static void drawUi(Engine& e, Canvas& canvas, RectF pa, size_t first);
    static void drawUiImage(Canvas& canvas, UiRect& r, const UiImage& img);
    static void drawUiText(Engine& e, Canvas& canvas, UiRect& r, const UiText& t, float unitsToPixels);
    // The immediate-mode GUI and its overlays over everything.
    static void drawGui(Engine& e, Canvas& canvas, RectF pa);
};

}  // namespace engine
