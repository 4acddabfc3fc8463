#pragma once
// The autoplayer's moves around the level flow, by what is on screen: it closes test adverts once
// they may be closed as watched, accepts the extra-time video, declines the rate prompt, and when
// a result panel's buttons appear either ends the run (a run started in the play scene) or goes
// back to the menu. The board's own strategy plays while none of these is up.
class Autoplayer;

class FlowAutoplay {
public:
    static void install(Autoplayer& player, bool endAtResult);
};
