#pragma once
// How the game's texts look, one row per kind of text: size, colour and outline. A button caption's
// size follows its button's height (`sized`).
#include <string>

#include "platform/core/Color.h"
#include "ui/Palette.h"

namespace engine {
// Declarations are enough here, since this header only uses references to these types.
class SceneObject;
class UiText;
}  // namespace engine

// The rows below use designated initialisers, which must follow the order of these fields and need
// a struct without constructors. Reordering the fields would stop rows from compiling, and a new
// default changes each row that doesn't set that field.
struct UiTextStyle {
    float size = 28;
    engine::Color color = palette::kInk;
    bool outlined = false;
    engine::Color outline = palette::kOutline;
    float outlineWidth = 2;

    // Returns a changed copy, so the shared constant keeps its own size.
    constexpr UiTextStyle sized(float s) const {
        UiTextStyle t = *this;
        t.size = s;
        return t;
    }
    // Adds the text (and its outline) to `on`.
    engine::UiText& addTo(engine::SceneObject& on, const std::string& text) const;
};

namespace textstyle {
using namespace palette;

// Front end: any outlined label there has the thick plum outline.
inline constexpr UiTextStyle kFrontLabel{.outline = kOutline, .outlineWidth = 3};
inline constexpr UiTextStyle kTitle{.size = 36, .color = engine::Color::white(), .outlined = true, .outlineWidth = 3};
inline constexpr UiTextStyle kButton{.color = engine::Color::white(), .outlined = true, .outlineWidth = 3};
inline constexpr float kButtonSizeOfHeight = 0.36f;
// A title on a panel's ribbon: the part of the ribbon its band leaves for text (as a share of the
// ribbon's size), and how far above the ribbon's middle the band's middle lies.
inline constexpr float kRibbonBand = 0.76f;
inline constexpr float kRibbonBandHeight = 0.55f;
inline constexpr float kRibbonBandLift = -0.09f;
inline constexpr UiTextStyle kHeading{.size = 34, .color = kCream, .outlined = true, .outlineWidth = 3};
inline constexpr UiTextStyle kPercent{.size = 32, .color = kCream, .outlined = true, .outlineWidth = 3};
inline constexpr UiTextStyle kDialogQuestion{.size = 27, .color = kInk};
inline constexpr UiTextStyle kConsentBody{.size = 25, .color = kInk};
inline constexpr UiTextStyle kLink{.size = 22, .color = kInk};
inline constexpr UiTextStyle kFootnote{.size = 18, .color = kCream.withAlpha(0.7f)};
inline constexpr UiTextStyle kTutorialText{.size = 23, .color = kInk};
inline constexpr UiTextStyle kRuleText{.size = 18, .color = kInk};
inline constexpr UiTextStyle kSettingLabel{.size = 28, .color = kInk};
inline constexpr UiTextStyle kStatCaption{.size = 19, .color = kCream};
inline constexpr UiTextStyle kStatValue{.size = 34, .color = kGold, .outlined = true, .outlineWidth = 3};
inline constexpr UiTextStyle kStarsValue{.size = 36, .color = kGold, .outlined = true, .outlineWidth = 3};
inline constexpr UiTextStyle kWheelPrize{.size = 23, .color = engine::Color::white(), .outlined = true, .outlineWidth = 3};
inline constexpr UiTextStyle kPrizeText{.size = 21, .color = kCream};

// Play panels
inline constexpr UiTextStyle kPlayTitle{.size = 40, .color = kPlayCream, .outlined = true, .outline = kPlayTitleOutline};
// Takes the default size of 28 and the default outline width of 2, thinner than the 3 of the
// front-end buttons.
inline constexpr UiTextStyle kPlayButton{.color = kPlayCream, .outlined = true, .outline = kPlayButtonOutline};
inline constexpr UiTextStyle kPlayCaption{.size = 24, .color = kPlayCream, .outlined = true, .outline = kPlayOutline};
inline constexpr UiTextStyle kClock{.size = 22, .color = engine::Color::white(), .outlined = true,
                                    .outline = kPlayOutline, .outlineWidth = 2.5f};
inline constexpr UiTextStyle kScore{.size = 34, .color = kPlayInk};
inline constexpr UiTextStyle kTarget{.size = 28, .color = kPlayInkSoft};
inline constexpr UiTextStyle kPlayBody{.size = 28, .color = kPlayInk};
inline constexpr UiTextStyle kQuestion{.size = 30, .color = kPlayInk};
inline constexpr UiTextStyle kPlayLink{.size = 24, .color = kPlayInk};
// Inside its own initialiser the plain name `kError` would mean this row, so the palette's colour
// has to be written with its namespace.
inline constexpr UiTextStyle kError{.size = 26, .color = palette::kError};
inline constexpr UiTextStyle kNotice{.size = 30, .color = kPlayCream};
inline constexpr UiTextStyle kNoticeSmall{.size = 28, .color = kPlayCream};
inline constexpr UiTextStyle kNoticeHeading{.size = 34, .color = kPlayGold};

// Play HUD: level, target and score on their plates.
inline constexpr UiTextStyle kHud{.size = 27, .color = engine::Color::white(), .outlined = true, .outline = kHudOutline,
                                  .outlineWidth = 2.5f};

// Level map and level list
inline constexpr UiTextStyle kMapTitle{.size = 40, .color = kCream, .outlined = true, .outline = engine::Color::black()};
inline constexpr UiTextStyle kMapLevelNumber{.size = 24, .color = kCream, .outlined = true, .outline = kInk};
// Differs from `kMapLevelNumber` only in size, 34 against 24.
inline constexpr UiTextStyle kLevelNumber{.size = 34, .color = kCream, .outlined = true, .outline = kInk};
inline constexpr UiTextStyle kLevelListTitle{.size = 40, .color = kInk};

// Test-mode adverts: the banner strip and the full-screen advert's title, note and countdown.
inline constexpr UiTextStyle kAdvertBanner{.size = 26, .color = kAdvertInk};
inline constexpr UiTextStyle kAdvertTitle{.size = 52, .color = kAdvertInk};
// The same ink as the title at three-quarters alpha.
inline constexpr UiTextStyle kAdvertNote{.size = 22, .color = kAdvertInk.withAlpha(0.75f)};
inline constexpr UiTextStyle kAdvertCountdown{.size = 30, .color = kAdvertInk};

}  // namespace textstyle
