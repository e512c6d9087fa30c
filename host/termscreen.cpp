/*
 * Rebuilds the visible text by reading map cells from the scrolled-to row onwards and turning tile
 * numbers into characters.
 */
#include "termscreen.h"

#include "hw.h"

namespace term {

TextRows visibleText(const std::function<uint16_t(uint32_t)> &read16, uint16_t verticalOffset) {
    constexpr unsigned RING_ROWS = 64, MAP_WIDTH = 32;
    TextRows rows;
    // Eight pixels make a row: offset 480 gives row 60, and ringRow wraps to 0 at r = 4.
    unsigned top = verticalOffset / 8 % RING_ROWS;
    for (int r = 0; r < SCREEN_ROWS; r++) {
        unsigned ringRow = (top + r) % RING_ROWS;
        std::string &row = rows[r];
        row.reserve(SCREEN_COLUMNS);
        for (int c = 0; c < SCREEN_COLUMNS; c++) {
            unsigned tile = read16(hw::MAP_RING + 2 * (ringRow * MAP_WIDTH + c)) & 0x3FF;
            row += tile >= 32 && tile <= 126 ? static_cast<char>(tile) : '?';
        }
    }
    return rows;
}

}  // namespace term
