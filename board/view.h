// What the simulated board's display shows, read without side effects: the screen and the picture.
#pragma once
#include <cstdint>

#include "picture.h"
#include "screen.h"

// The 30 x 20 characters shown now.
Screen boardScreen();
// The 240 x 160 picture shown now, into picture::BYTES bytes of RGBA.
void boardPicture(uint8_t *rgba);
