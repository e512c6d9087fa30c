/*
 * Takes the text rows term::visibleText reads from video RAM and trims them for comparison.
 */
#include "screen.h"

#include <cstdio>

#include "termscreen.h"

Screen decodeScreen(const std::function<uint16_t(uint32_t)> &read16, uint16_t verticalOffset) {
    Screen screen;
    term::TextRows rows = term::visibleText(read16, verticalOffset);
    for (int r = 0; r < Screen::ROWS; r++) {
        // On a blank row npos + 1 wraps to 0, so the row becomes empty.
        screen.rows[r] = rows[r].substr(0, rows[r].find_last_not_of(' ') + 1);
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
