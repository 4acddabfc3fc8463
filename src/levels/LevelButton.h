#pragma once

// What the level list writes on each level's button: the level, whether it is locked, and its
// number. The button's own behaviour (the map screen's, above the level data) takes it.
class LevelButton {
public:
    virtual void setLevel(int level, bool locked) = 0;
    virtual void showNumber(int level) = 0;  // on a button with a number label

protected:
    ~LevelButton() = default;
};
