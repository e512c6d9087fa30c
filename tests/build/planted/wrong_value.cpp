// Writes a background control value into the display control register: must not compile.
#include "hw.h"

void plantedWrite() { hw::write(hw::DISPCNT, hw::BG_256_COLOURS); }
