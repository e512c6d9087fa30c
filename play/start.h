// Power-on for the game on the simulated board: what the start-up does on the cartridge.
#pragma once
#include <cstddef>
#include <vector>

#include "board.h"

namespace board {

// The program's variables (hw.h: HW_DATA, then HW_BSS): all that power-on sets, and all the
// state a game has besides the board's registers and video memory.
const std::vector<Range> &gameMemory();

// Blank board, the variables that start with a value set to it again, garbage in the others,
// then the program's constructors run again as the start-up does.
void powerOn();
// Powers on and runs Main against `keys` until a read of them throws.
void runGame(KeySource &keys);

}  // namespace board
