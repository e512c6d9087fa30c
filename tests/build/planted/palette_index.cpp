// Writes a palette entry past the 256 of the background palette: must not compile.
#include "hw.h"

void plantedWrite() { hw::palette[5000] = hw::rgb15(1, 2, 3); }
