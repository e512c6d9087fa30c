// Names a map cell by an address, wherever it points: must not compile.
#include "hw.h"

void plantedWrite(uint16_t *anywhere) { hw::mapCell(anywhere) = hw::mapTile('A'); }
