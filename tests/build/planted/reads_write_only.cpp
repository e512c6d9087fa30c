// Reads the vertical offset, which the console lets the program write only: must not compile.
#include "hw.h"

uint16_t plantedRead() { return hw::read(hw::BG2VOFS); }
