#pragma once
// The game's colours by name, for every screen. Screens tuned on their own ended up a shade apart
// under one name (the play panels' cream, ink and gold); each shade keeps its own name here so no
// screen changes colour.
#include "platform/core/Color.h"

namespace palette {

// Backdrops
inline constexpr engine::Color kPlum{0.17f, 0.07f, 0.23f, 1};           // the front end's clear colour
inline constexpr engine::Color kBackdrop{0.08f, 0.02f, 0.12f, 0.72f};   // behind a front-end dialog
inline constexpr engine::Color kDim{0.16f, 0.06f, 0.22f, 0.62f};        // behind a play panel, the blur
inline constexpr engine::Color kClear{0, 0, 0, 0};

// Text and glyphs
inline constexpr engine::Color kCream{1.0f, 0.96f, 0.88f, 1};
inline constexpr engine::Color kPlayCream{1.0f, 0.96f, 0.87f, 1};
inline constexpr engine::Color kInk{0.33f, 0.13f, 0.36f, 1};
inline constexpr engine::Color kPlayInk{0.29f, 0.11f, 0.27f, 1};
inline constexpr engine::Color kPlayInkSoft{0.45f, 0.25f, 0.42f, 1};    // the target line under a score
inline constexpr engine::Color kAdvertInk{0.23f, 0.10f, 0.22f, 1};
inline constexpr engine::Color kGold{1.0f, 0.80f, 0.26f, 1};
inline constexpr engine::Color kPlayGold{1.0f, 0.83f, 0.28f, 1};
inline constexpr engine::Color kError{0.72f, 0.12f, 0.16f, 1};
inline constexpr engine::Color kIconPlum{0.36f, 0.16f, 0.42f, 1};       // white icons tinted for a cream card
inline constexpr engine::Color kClockHand{0.91f, 0.26f, 0.29f, 0.75f};
inline constexpr engine::Color kPressedTint{0.7f, 0.7f, 0.75f, 1};       // a map sprite held down
inline constexpr engine::Color kHudPlate = engine::Color::white().withAlpha(0.92f);

// Text outlines
inline constexpr engine::Color kOutline{0.20f, 0.06f, 0.24f, 1};
inline constexpr engine::Color kPlayOutline{0.16f, 0.06f, 0.22f, 1};
inline constexpr engine::Color kPlayButtonOutline{0.16f, 0.06f, 0.22f, 0.85f};
inline constexpr engine::Color kPlayTitleOutline{0.35f, 0.12f, 0.33f, 1};
// Dark enough for the red score (below the target) to stand out from it.
inline constexpr engine::Color kHudOutline = engine::Color::fromBytes(0x14, 0x04, 0x1c);

}  // namespace palette
