#pragma once
// The board builder: applies the theme, lays out the 7 x 7 starting grid with its frozen and power tiles,
// and spawns at most one refill tile per frame above the column of a cleared tile.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/ObjectRef.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/core/Vec2.h"
#include "platform/core/ProcessState.h"

class fruitSpawn : public engine::Cloneable<fruitSpawn, engine::Behaviour> {
public:
    // One look of the board. Pictures are asset names.
    struct themes {
        std::vector<std::string> themeSpriteShadow = std::vector<std::string>(7);
        std::vector<std::string> themeSpriteStroke = std::vector<std::string>(7);  // fewer than 2: plain ones
        std::string themeBackground;
        std::string themeForeground;
    };

private:
    std::vector<themes> themeData;
    engine::Ref<engine::SpriteDisplay> gameBackground;
    engine::Ref<engine::SpriteDisplay> gameForeground;

public:
    engine::ObjectRef fruits;  // the tile template

private:
    std::array<std::string, 7> fruitsSpriteShawdow{};
    std::array<std::string, 7> fruitsSpriteStrocke{};

public:
    engine::ObjectRef screenscale;  // the board parent
    int32_t count = 0;

private:
    std::array<int32_t, 7> posy{};
    bool isSpawn = true;
    int32_t temp = 0;
    int32_t posx_ = 0;
    int32_t id = 0;

public:
    static inline const std::array<float, 7> posx{-2.55f, -1.7f, -0.85f, 0.0f, 0.85f, 1.7f, 2.55f};
    static inline const std::array<float, 7> localposx{-2.0f, -1.33f, -0.68f, 0.0f, 0.68f, 1.36f, 2.02f};
    static inline std::vector<engine::Vec2> DestroyListPos;

    // Scene data: the themes and the two displays they go to.
    void setThemes(std::vector<themes> t, engine::SpriteDisplay* background, engine::SpriteDisplay* foreground);
    const std::vector<themes>& looks() const { return themeData; }

    void onCreate() override;
    void references(engine::RefVisitor& v) override { v(gameBackground, gameForeground, fruits, screenscale); }
    void onStart() override;
    void onFrame() override;

    // Gives the mark `power` to `c` distinct plain tiles of the starting grid.
    void addEffect(int32_t c, int32_t power);
    void checkSpawn();
    void FruitSpawn(engine::SceneObject& objSpawn, engine::Vec2 posMap);
    static int32_t MinPos(const std::vector<engine::Vec2>& listdes);


private:
    int32_t kindDraw(engine::SceneObject& tmpl);

    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(fruitSpawn::DestroyListPos)};
};
