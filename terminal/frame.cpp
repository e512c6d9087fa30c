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
        if (control.legend.text == nullptr) continue;
        std::string &line = lines[control.legend.line];
        line += (line.empty() ? "" : "  ") + std::string(control.legend.text);
    }
    return lines;
}

}  // namespace

int Display::width() {
    int w = Screen::COLUMNS + 2;
    // A legend line wider than the box sets the width. `size()` counts bytes, which equal columns
    // only while the legend texts are ASCII.
    for (const std::string &line : legend()) w = std::max<int>(w, line.size());
    return w;
}

bool Display::draw(const Screen &screen, bool whole) {
    Size size = windowSize();
    // A resize invalidates what `shown_` says is on the terminal. The first call also lands here,
    // as the stored size starts at 0 x 0.
    if (size.columns != columns_ || size.rows != rows_) whole = true;
    columns_ = size.columns;
    rows_ = size.rows;
    if (size.columns < width() || size.rows < HEIGHT) {
        // Written once on becoming too small, then again only on a resize or when `whole` is
        // asked.
        if (whole || !tooSmall_) {
            char text[160];
            snprintf(text, sizeof text, "terminal too small\r\nneeds %d x %d\r\n(columns x rows)\r\nnow %d x %d",
                     width(), HEIGHT, size.columns, size.rows);
            writeOut(sequences_.clear + text);
        }
        tooSmall_ = true;
        // The message has replaced the frame, so an empty `shown_` makes the next draw that fits
        // clear and start afresh.
        shown_.clear();
        return false;
    }
    tooSmall_ = false;
    std::vector<std::string> lines = compose(screen);
    std::string out;
    if (whole || shown_.empty()) {
        out = sequences_.clear;
        shown_.assign(lines.size(), std::string());
    }
    // Neither is negative after the size check above: 30 rows and a HEIGHT of 24 give a top of 3.
    int top = (size.rows - HEIGHT) / 2, left = (size.columns - width()) / 2;
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i] == shown_[i]) continue;
        out += terminfo::moveTo(sequences_, top + i, left) + lines[i];
        shown_[i] = lines[i];
    }
    if (!out.empty()) writeOut(out);
    return true;
}

// Gives HEIGHT lines: two rules, the screen's rows and two legend lines. Colour sequences and
// UTF-8 make a string longer than the columns it fills.
std::vector<std::string> Display::compose(const Screen &screen) const {
    const char *side = utf8_ ? "\u2502" : "|";
    std::string rule;
    for (int c = 0; c < Screen::COLUMNS; c++) rule += utf8_ ? "\u2500" : "-";
    std::vector<std::string> lines;
    lines.push_back((utf8_ ? "\u250c" : "+") + rule + (utf8_ ? "\u2510" : "+"));
    for (int r = 0; r < Screen::ROWS; r++) {
        const std::string row = screen.padded(r);
        // White on black, as the console shows it.
        lines.push_back(colour_ ? side + sequences_.colour + row + sequences_.plain + side : side + row + side);
    }
    lines.push_back((utf8_ ? "\u2514" : "+") + rule + (utf8_ ? "\u2518" : "+"));
    for (const std::string &line : legend()) lines.push_back(line);
    return lines;
}

}  // namespace term
