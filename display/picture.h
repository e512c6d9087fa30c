// The console's picture: the 240 x 160 pixels its display shows for the registers, palette and video RAM.
#pragma once
#include <cstdint>
#include <functional>

#include "hw.h"

namespace picture {

constexpr int WIDTH = hw::LCD_WIDTH, HEIGHT = hw::LCD_HEIGHT;
constexpr int BYTES = WIDTH * HEIGHT * 4;

// Draws into `rgba` (BYTES bytes: red, green, blue, 255 a pixel, row by row from the top left).
// read16 answers 16-bit reads at the console's addresses; write-only registers read as last written.
// Shown: forced blank, and background 2 in mode 0 (either colour depth, any map size, flips and
// both offsets) over the backdrop. Not shown: the other backgrounds, sprites, windows, blending, mosaic.
void render(const std::function<uint16_t(uint32_t)> &read16, uint8_t *rgba);

}  // namespace picture
