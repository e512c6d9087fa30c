// Reads the key input register and writes the vertical offset, a palette entry, map cells and a
// tile row: compiles in every tree.
#include "hw.h"

uint16_t plantedRead() { return hw::read(hw::KEYINPUT).bits(); }
void plantedWrite(unsigned offset, unsigned index, unsigned cell) {
    hw::write(hw::BG2VOFS, hw::bgOffset(offset));
    hw::palette[1] = hw::rgb15(31, 0, 0);
    hw::palette[index] = hw::rgb15(index, 0, 31);
    hw::mapCell(hw::BG2_SCREEN_BLOCK, 3) = hw::mapTile('A');
    hw::mapCell(hw::BG2_SCREEN_BLOCK, 0)[cell] = hw::mapTile('B') | hw::mapFlip(hw::FLIP_DOWN);
    (hw::TileRow256(hw::BG2_CHAR_BLOCK, 'A') + 1).set(0, hw::leftPixel(1) | hw::rightPixel(2));
}
