// Reads the key input register and writes the vertical offset, a palette entry, a map cell and a
// tile row: compiles in every tree.
#include "hw.h"

uint16_t plantedRead() { return hw::read(hw::KEYINPUT).bits; }
void plantedWrite(unsigned offset) {
    hw::write(hw::BG2VOFS, hw::bgOffset(offset));
    hw::palette[1] = hw::rgb15(31, 0, 0);
    hw::mapCell(hw::mapCells(hw::BG2_SCREEN_BLOCK))[3] = hw::mapTile('A');
    hw::TileRow256(hw::BG2_CHAR_BLOCK, 'A').set(0, hw::leftPixel(1) | hw::rightPixel(2));
}
