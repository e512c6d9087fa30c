// The screen reader: map ring and vertical offset to the rows a player sees.
#include "screen.h"

#include <cstdio>

#include "hw.h"

// The offset's whole tiles pick the ring row at the top of the display; a partly scrolled tile
// counts as its own row.
Screen decodeScreen(const std::function<uint16_t(uint32_t)> &read16, uint16_t verticalOffset) {
    Screen screen;
    const unsigned top = hw::bgOffset.of(hw::Stored<hw::BgOffset>{verticalOffset}) / hw::TILE_PIXELS % hw::MAP_RING_ROWS;
    for (int r = 0; r < Screen::ROWS; r++) {
        const unsigned ringRow = (top + r) % hw::MAP_RING_ROWS;
        std::string row;
        for (int c = 0; c < Screen::COLUMNS; c++) {
            // The tile number in a map entry is read as an ASCII code.
            const unsigned tile = hw::mapTile.of(hw::Stored<hw::MapEntry>{read16(hw::ringCell(ringRow, c))});
            row += tile >= ' ' && tile <= '~' ? static_cast<char>(tile) : '?';
        }
        // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row
        // becomes an empty string.
        screen.rows[r] = row.substr(0, row.find_last_not_of(' ') + 1);
    }
    return screen;
}

std::string Screen::dump() const {
    std::string out;
    char label[8];
    for (int r = 0; r < ROWS; r++) {
        std::snprintf(label, sizeof label, "%2d|", r);
        out += label + rows[r] + "\n";
    }
    return out;
}
