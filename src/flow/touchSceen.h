#pragma once
// The touch controller of the play scene: turns presses, drags and releases of the primary pointer into
// chains, draws a line between consecutive chain tiles and runs the release steps once a drag is over.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Vec2.h"

class GameManager;

class touchSceen : public engine::Cloneable<touchSceen, engine::Behaviour> {
public:
    bool isHold = false;
    engine::ObjectRef lines;  // line template: vertical when unrotated, one link long
    std::vector<engine::ObjectRef> bonusScoreEffect = std::vector<engine::ObjectRef>(2);
    engine::ObjectRef PauseUI;
    std::vector<engine::ObjectRef> soundeff;  // 1 chain sound, 2 thaw sound
    bool ms = false;
    bool start = false;
    engine::ObjectRef ObjStart;  // the anchor tile
    int32_t typeF = 0;
    engine::Ref<engine::AudioSource> buttonClickAudio;
    engine::Ref<GameManager> gm;
    engine::ObjectRef pauseButtonUi;
    std::vector<engine::ObjectRef> soundButton = std::vector<engine::ObjectRef>(2);

    void onStart() override;
    void onEnable() override;
    // A drag follows the pointer (input); a chain that ends itself is released in the next frame.
    void onFrame() override;
    void references(engine::RefVisitor& v) override;

    // The pause panel, its buttons, the sound switches and the back key.
    void pauseButton();
    // A pause the player did not ask for (the window lost the focus or was hidden): the panel comes
    // up at once and alone, its buttons ready, the clock stopped; no click and no advert, which
    // belong to a pause the player asks for.
    void pauseUnasked();
    engine::Routine PlayAudioClipAndPause();
    engine::Routine PlayAudioClipAndResume();
    void enableUIButtons();
    void disableUIButtons();
    engine::Routine revealUIButtons(float waitTime);
    void SoundOnButton();
    void SoundOffButton();
    void playButtonAudio();

    void checkTouch(engine::Vec2 pos);
    // Starts the pause when a press at `pos` (screen pixels) lands on the pause object; says whether it did.
    bool checkPause(engine::Vec2 pos);
    static bool distanceCheck(engine::ObjectRef obj, engine::ObjectRef selected);
    void LineSpawn(engine::ObjectRef obj1, engine::ObjectRef obj2);
    static float rotationz(engine::ObjectRef obj, engine::ObjectRef selected);
    static bool checkIDfruit(const std::vector<engine::Vec2>& ObjArray, engine::Vec2 pos);
    void desLines();

    // The play theme for a level: element 1 of the music player's clips and on, taking turns every
    // kLevelsPerTheme levels.
    static constexpr int32_t kLevelsPerTheme = 4;
    static size_t playTheme(int32_t level);
    // The select sound climbs a major scale with each tile in the chain (1 tile: the base pitch), up to
    // kTopStep steps, and holds there.
    static constexpr size_t kTopStep = 9;
    static float chainPitch(size_t tiles);
    // Ends the drag without clearing anything: the chain's tiles are let go and its lines removed.
    void cancelDrag();
    // Ends the drag as a release of the finger would, so the chain held now is cleared and scored;
    // the finger must come up and press again for a new one. Says whether a chain was held.
    bool releaseHeldChain();

private:
    void letGo();  // the chain ends itself, as when it reaches a tile it cannot take
    engine::SceneObject* objectAt(engine::Vec2 screenPos) const;
    // The tile drawn under the pointer in the picture the player saw (a falling tile has moved on
    // since), inside the board's frame; null over none.
    engine::SceneObject* tileAt(engine::Vec2 screenPos) const;
    // One pause at a time: a second press or back key while the panel opens or is open would show
    // it twice and ask for a second advert.
    void startPause();
    void backKey();
    bool tutorialShown() const;
    float click();  // plays the click when sound is on; its length, else 0
    void releaseSteps();
    bool pauseInFlight_ = false;
    bool pressOnUi_ = false;  // the pointer went down on a button or panel and is still down
};
