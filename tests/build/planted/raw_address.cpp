// Writes an address of its own choosing: must not compile.
#include "hw.h"

void plantedWrite() { hw::write16(0x04000132, 1); }
