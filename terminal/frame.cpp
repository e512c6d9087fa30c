// The frame: the console's 30 x 20 characters in a box, the legend under it, centred.
#include "frame.h"

#include <stdio.h>

#include <algorithm>

#include "controls.h"
#include "terminal.h"

namespace term {
namespace {

// The controls in two lines under the frame.
std::vector<std::string> legend() {
    std::vector<std::string> lines(2);
    for (const controls::Control &control : controls::TABLE) {
        if (control.legend == nullptr) continue;
        std::string &line = lines[control.legendLine];
        line += (line.empty() ? "" : "  ") + std::string(control.legend);
    }
    return lines;
}

}  // namespace

int Display::width() {
    int w = Screen::COLUMNS + 2;
    for (const std::string &line : legend()) w = std::max<int>(w, line.size());
    return w;
}

bool Display::draw(const Screen &screen, bool whole) {
    Size size = windowSize();
    if (size.columns != columns_ || size.rows != rows_) whole = true;
    columns_ = size.columns;
    rows_ = size.rows;
    if (size.columns < width() || size.rows < HEIGHT) {
        if (whole || !tooSmall_) {
            char text[160];
            snprintf(text, sizeof text,
                     "\x1b[0m\x1b[H\x1b[2Jterminal too small\r\nneeds %d x %d\r\n(columns x rows)\r\nnow %d x %d",
                     width(), HEIGHT, size.columns, size.rows);
            writeOut(text);
        }
        tooSmall_ = true;
        shown_.clear();
        return false;
    }
    tooSmall_ = false;
    std::vector<std::string> lines = compose(screen);
    std::string out;
    if (whole || shown_.empty()) {
        out = "\x1b[0m\x1b[2J";
        shown_.assign(lines.size(), std::string());
    }
    int top = (size.rows - HEIGHT) / 2 + 1, left = (size.columns - width()) / 2 + 1;
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i] == shown_[i]) continue;
        out += "\x1b[" + std::to_string(top + i) + ";" + std::to_string(left) + "H" + lines[i];
        shown_[i] = lines[i];
    }
    if (!out.empty()) writeOut(out);
    return true;
}

std::vector<std::string> Display::compose(const Screen &screen) const {
    const char *side = utf8_ ? "\u2502" : "|";
    std::string rule;
    for (int c = 0; c < Screen::COLUMNS; c++) rule += utf8_ ? "\u2500" : "-";
    std::vector<std::string> lines;
    lines.push_back((utf8_ ? "\u250c" : "+") + rule + (utf8_ ? "\u2510" : "+"));
    for (int r = 0; r < Screen::ROWS; r++) {
        const std::string row = screen.padded(r);
        // White on black, as the console shows it.
        lines.push_back(colour_ ? side + std::string("\x1b[97;40m") + row + "\x1b[0m" + side : side + row + side);
    }
    lines.push_back((utf8_ ? "\u2514" : "+") + rule + (utf8_ ? "\u2518" : "+"));
    for (const std::string &line : legend()) lines.push_back(line);
    return lines;
}

}  // namespace term
