// Writes through a pointer to the map cells: must not compile.
#include "hw.h"

void plantedWrite() { *hw::mapCells(8) = 5; }
