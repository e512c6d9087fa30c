// Reads the key input register and writes the vertical offset: compiles in every tree.
#include "hw.h"

uint16_t plantedRead() { return hw::read(hw::KEYINPUT); }
void plantedWrite(uint16_t offset) { hw::write(hw::BG2VOFS, offset); }
