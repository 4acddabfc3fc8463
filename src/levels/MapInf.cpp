/*
 * A press on an open level button puts the level and the shared record list in GlobalValues before
 * the load routine starts.
 */
#include "levels/MapInf.h"

#include "levels/Data.h"
#include "platform/SceneObject.h"
#include "play/GlobalValues.h"
#include "shell/ClickThenLoad.h"

void MapInf::onCreate() { bindMethod("selectLevel", [this] { selectLevel(); }); }

void MapInf::selectLevel() {
    if (Locked) return;
    GlobalValues::level = Level;
    GlobalValues::Maps = Data::maps;
    startRoutine(PlayAudioClipAndLoadLevel(buttonClickAudio.get(), "Play"));
}
