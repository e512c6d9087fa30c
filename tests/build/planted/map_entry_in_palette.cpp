// Writes a map entry into palette RAM, a cell far before the map: must not compile.
#include "hw.h"

void plantedWrite() { hw::mapCell(hw::BG2_SCREEN_BLOCK, 0)[-0x802000] = hw::mapTile('A'); }
