/*
 * Names the two game modes; values match the "Tutorial" preference.
 */
#pragma once

enum class GameType { Tutorial = 0, RealGame = 1 };

inline const char* GameTypeName(GameType t) { return t == GameType::Tutorial ? "Tutorial" : "RealGame"; }
