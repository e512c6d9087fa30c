// The board's display through the display's readers.
#include "view.h"

#include "board.h"
#include "hw.h"

Screen boardScreen() { return decodeScreen(board::peek16, board::peek16(hw::BG2VOFS.address)); }

void boardPicture(uint8_t *rgba) { picture::render(board::peek16, rgba); }
