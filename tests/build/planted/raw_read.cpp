// Reads a register by its address, past the access check: must not compile.
#include "hw.h"

uint16_t plantedRead() { return hw::read16(hw::BG2VOFS.address); }
