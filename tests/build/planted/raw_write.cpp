// Writes a register by its address, past the access check: must not compile.
#include "hw.h"

void plantedWrite() { hw::write16(hw::KEYINPUT.address, 1); }
