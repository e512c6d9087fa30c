// Power-on for the game on the simulated board: what the start-up does on the cartridge.
#pragma once
#include "board.h"

namespace board {

// Blank board, garbage in the game's variables and the console's storage, then the console
// constructed again as the start-up does.
void powerOn();
// Powers on and runs Main against `keys` until a read of them throws.
void runGame(KeySource &keys);

}  // namespace board
