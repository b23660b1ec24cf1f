#pragma once

#include "platform/math/Math.h"

// The colours of the scene's default look.
namespace Palette {
constexpr Color background = Color::Hex(0x1d2433);
constexpr Color tileLight = Color::Hex(0x39445c);
constexpr Color tileDark = Color::Hex(0x303a4d);
constexpr Color shadow = Color::Hex(0xffffff, 0.32f);
constexpr Color notPlaced = Color::Hex(0x6b7080);
constexpr Color cubes[] = {Color::Hex(0xef476f), Color::Hex(0xffd166), Color::Hex(0x06d6a0),
                           Color::Hex(0x4cc9f0), Color::Hex(0x9b5de5), Color::Hex(0xf77f00)};
constexpr Color text = Color::Hex(0xf4f1de);
constexpr Color accent = Color::Hex(0xffd166);
// The interface.
constexpr Color panel = Color::Hex(0x28324a);        // cards and the theme screen
constexpr Color textMuted = Color::Hex(0xa9b1c6);    // captions
constexpr Color dim = Color::Hex(0x0b0f18, 0.72f);   // behind a card shown over the game
constexpr Color buttonLarge = Color::Hex(0xffd166);  // play, restart after a game
constexpr Color buttonSemiLarge = Color::Hex(0x4cc9f0);
constexpr Color buttonMedium = Color::Hex(0x39445c);
constexpr Color buttonSmall = Color::Hex(0x06d6a0);  // the settings switches
constexpr Color buttonSquare = Color::Hex(0x39445c);
}  // namespace Palette
