// What a press tells a player who reads the screen as text rather than sees it (a screen reader,
// a braille display, a log): the rows it changed, top to bottom; the whole screen when a press
// only takes away rows that another button's press brought (a dialog closed); and, when a press of
// the same button as before moves nothing but numbers on (a second wrong answer, a hint again),
// what that button's last press told, where it still stands. A press of A that leaves the main
// screen's counters standing has checked an answer: it tells the verdict and the counts as well,
// whatever was pressed before.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "screen.h"

class Teller {
public:
    // The rows to tell now that a press of `button` has left `now`, one bit a row (bit 0 for the
    // top row); at the first call, every row that is not blank.
    uint32_t tell(const Screen &now, uint16_t button);
    static bool telling(uint32_t rows, int row) { return rows >> row & 1; }

private:
    Screen last_;
    bool started_ = false;
    std::array<uint16_t, Screen::ROWS> owner_{};  // the button whose press last wrote each row
    uint32_t told_ = 0;                           // the rows that press told, as they stood
    std::array<std::string, Screen::ROWS> toldText_;
    uint16_t toldBy_ = 0;
};
