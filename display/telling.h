// What a press tells a player who reads the screen as text rather than sees it (a screen reader,
// a braille display, a log): the rows it changed, top to bottom; the whole screen when a press
// only takes away rows that another button's press brought (a dialog closed); and, when a press of
// the same button as before moves nothing but numbers on (a second wrong answer, a hint again),
// what that button's last press told, where it still stands.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen.h"

class Teller {
public:
    // The rows to tell now that a press of `button` has left `now`, in order; at the first call,
    // every row that is not blank.
    std::vector<int> tell(const Screen &now, uint16_t button);

private:
    Screen last_;
    bool started_ = false;
    std::array<uint16_t, Screen::ROWS> owner_{};  // the button whose press last wrote each row
    std::vector<std::pair<int, std::string>> told_;
    uint16_t toldBy_ = 0;
};
