// A red of 32, which would spill into green: must not compile.
#include "hw.h"

void plantedWrite() { hw::palette[1] = hw::rgb15(32, 0, 0); }
