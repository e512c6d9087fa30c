// The 30 x 20 characters the display shows, read from the console's map ring.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace term {

constexpr int SCREEN_COLUMNS = 30, SCREEN_ROWS = 20;

// Each row is 30 characters wide; a cell whose tile is not a printable ASCII glyph reads '?'.
using TextRows = std::array<std::string, SCREEN_ROWS>;

// read16 answers 16-bit reads of video RAM; verticalOffset is background 2's scroll register.
TextRows visibleText(const std::function<uint16_t(uint32_t)> &read16, uint16_t verticalOffset);

}  // namespace term
