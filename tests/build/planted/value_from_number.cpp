// Makes a register value from a bare number: must not compile.
#include "hw.h"

void plantedWrite() { hw::write(hw::DISPCNT, hw::DispCnt{0x0403}); }
