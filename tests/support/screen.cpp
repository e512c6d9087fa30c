#include "screen.h"

#include <cstdio>

namespace {
constexpr uint32_t MAP_RING = 0x06004000;
}

Screen decodeScreen(const std::function<uint16_t(uint32_t)> &read16, uint16_t verticalOffset) {
    Screen screen;
    unsigned top = (verticalOffset / 8) % 64;
    for (int s = 0; s < Screen::ROWS; s++) {
        unsigned ringRow = (top + s) % 64;
        std::string row;
        for (int c = 0; c < Screen::COLUMNS; c++) {
            unsigned tile = read16(MAP_RING + 2 * (ringRow * 32 + c)) & 0x3FF;
            row += (tile >= 32 && tile <= 126) ? static_cast<char>(tile) : '?';
        }
        row.erase(row.find_last_not_of(' ') + 1);
        screen.rows[s] = row;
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
