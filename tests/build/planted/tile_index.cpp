// Writes a tile row past background video RAM: must not compile.
#include "hw.h"

void plantedWrite() { hw::TileRow256(3, 1000).set(0, hw::leftPixel(1) | hw::rightPixel(2)); }
