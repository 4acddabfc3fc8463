#pragma once
// On a machine without a sound card, the ALSA library that SDL's audio falls back to writes lines of
// its own configuration errors to the terminal. This sends them to the game's log instead; the game
// says in plain words that it runs silent.
namespace engine {

class AlsaMessages {
public:
    // False where there is no ALSA library to quieten.
    static bool routeToLog();
};

}  // namespace engine
