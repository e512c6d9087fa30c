// The frame the player draws around the console's screen, with the controls under it.
#pragma once
#include <string>
#include <vector>

#include "screen.h"
#include "terminfo.h"

namespace term {

class Display {
public:
    static constexpr int HEIGHT = Screen::ROWS + 4;

    // Colour where the terminal has it and `colour` allows.
    Display(const terminfo::Sequences &sequences, bool utf8, bool colour)
        : sequences_(sequences), utf8_(utf8), colour_(colour && !sequences.colour.empty()) {}

    static int width();
    // Draws the lines that changed since the last call, or all of them when asked.
    // False when the terminal is too small to show the frame.
    bool draw(const Screen &screen, bool whole);

private:
    std::vector<std::string> compose(const Screen &screen) const;

    const terminfo::Sequences &sequences_;
    bool utf8_, colour_;
    bool tooSmall_ = false;
    int columns_ = 0, rows_ = 0;
    std::vector<std::string> shown_;
};

}  // namespace term
