#pragma once
// What has just left the screen stays a moment as a picture fading out over what took its place:
// a panel hidden (a UiRect with fadeOutSeconds) leaves its last picture, shrinking a little and
// fading (a ghost), and a new scene shows the old one's last picture fading out over it. Only the
// pictures linger: the panel is gone at once for presses, focus and every rule, and the new scene
// runs and takes presses from its first frame.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/RectF.h"
#include "platform/core/Vec2.h"
#include "platform/render/FrameRecorder.h"
#include "platform/ui/UiSystem.h"

namespace engine {

class Canvas;
class Engine;
class UiRect;

class Afterimages : public EngineSystem {
public:
    static constexpr float kSceneFadeSeconds = 0.25f;

    // The engine's, added with its first drawing.
    static Afterimages& of(Engine& e);
    explicit Afterimages(Engine& e);

    // The draw pass's UI part. beginUi() before the list (drawn from entry `first`: those before it
    // lie under a picture that covers the play area), item() before drawing each entry of it (with
    // the cut in force before the entry), endUi() after it: the pictures of the elements that fade
    // out are kept as they are drawn, and the ghosts are drawn where they stood in the list.
    void beginUi(Canvas& canvas, RectF playArea, const std::vector<UiRect*>& list, size_t first);
    void item(Canvas& canvas, const std::vector<UiRect*>& list, size_t i, RectF cut);
    void endUi(Canvas& canvas);
    // Last of all: the old scene's picture over the new one while it fades, over the whole output.
    void sceneFade(Canvas& canvas);

    // How much of the old scene's picture still shows, 1 as the new scene starts and 0 once it is gone.
    float sceneFadeAlpha() const;
    // True while a ghost or the old scene's picture is still on its way out.
    bool fading() const;

    // Asks for the next frame while the old scene's picture fades.
    void poll() override;

    // True once after the drawing in which an element's last picture (a panel and its art) was gone.
    bool takeEndedGhost() { return std::exchange(ghostEnded_, false); }

private:
    struct Part {
        ObjectRef obj;  // its scale is read as the ghost is drawn, where the element still is
        Vec2 centre;
        float scale = 1;
    };
    struct Picture {
        ObjectRef root;
        ObjectRef follower;  // what the list drew next: the ghost is drawn before it
        RectF playArea;
        std::vector<FrameRecorder::Command> calls;
        std::vector<Part> parts;
        std::vector<int> partOf;  // per call: its part, or -1 where nothing shrinks
    };
    struct Open {
        ObjectRef obj;
        bool root;          // a picture begins here; otherwise a part that shrinks
        size_t from = 0;    // first call in the stream
        RectF cut;          // the cut in force where it began
        int part = -1;      // for a part: its index in parts_
    };
    void close(const Open& o, ObjectRef follower);
    const Picture* find(const ObjectRef& root) const;
    void hideUnder(const std::vector<UiRect*>& list, size_t first);
    void drawGhost(Canvas& canvas, const Picture& p, float progress);
    void drawGhostsBefore(Canvas& canvas, const ObjectRef* follower, RectF cut);
    void markCalls();

    Engine& engine_;
    const void* scene_ = nullptr;
    double sceneAt_ = -1e9;

    // This drawing's capture: every call made inside an element that fades out, in one stream.
    FrameRecorder copy_;
    std::vector<int> partOf_;
    std::vector<Part> parts_;
    std::vector<Open> open_;
    std::vector<Picture> captured_;
    RectF playArea_{};
    bool capturing_ = false;
    bool ghostEnded_ = false;

    std::vector<Picture> pictures_;  // the last picture of each element, shown or fading
    std::vector<UiSystem::Closing> closing_;  // this drawing's
    std::vector<bool> ghostDrawn_;             // per closing element, this drawing
};

}  // namespace engine
