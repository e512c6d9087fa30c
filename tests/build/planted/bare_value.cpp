// Writes a bare number into a register: must not compile.
#include "hw.h"

void plantedWrite() { hw::write(hw::BG2VOFS, uint16_t{8}); }
