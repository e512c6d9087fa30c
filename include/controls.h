// The controls, a line a key: the README's key table, the terminal player's --help and legend,
// and the page's key table all come from here.
#pragma once
#include <stdint.h>

#include "keypad.h"

namespace controls {

// What a line's keys do: press console buttons, or act on the terminal player itself.
enum Kind : uint8_t { BUTTONS, QUIT, SUSPEND };

struct Control {
    const char *buttons;  // the console's buttons ("" for the player's own keys)
    const char *keys;     // the keyboard's keys
    const char *action;   // what it does on the main screen
    const char *legend;   // its entry in the terminal frame's legend, or nullptr
    int legendLine;       // 0 or 1
    const char *typed;    // bytes a terminal sends for the keys, one key after the other
    Kind kind;
    uint16_t pad;  // the buttons those bytes press together, with BUTTONS
};

inline constexpr Control TABLE[] = {
    {"Up / Down", "arrow keys", "next / previous name in the list", "arrows=D-pad", 0, "\x1b[A\x1b[B", BUTTONS,
     keypad::UP | keypad::DOWN},
    {"Right / Left", "arrow keys", "jump eight names on / back", nullptr, 0, "\x1b[C\x1b[D", BUTTONS,
     keypad::RIGHT | keypad::LEFT},
    {"A", "x", "check the answer", "x=A", 0, "x", BUTTONS, keypad::A},
    {"B", "z", "hint (costs 1 point)", "z=B", 0, "z", BUTTONS, keypad::B},
    {"Start", "Enter", "reset dialog", "Enter=Start", 1, "\r", BUTTONS, keypad::START},
    {"Select", "Backspace", "options menu", "Backspace=Select", 1, "\x7f", BUTTONS, keypad::SELECT},
    {"L / R", "a / s", "step the picker by ten", "a=L  s=R", 0, "as", BUTTONS, keypad::L | keypad::R},
    {"", "q, Ctrl-C", "quit the player", "q=quit", 1, "q\x03", QUIT, 0},
    {"", "Ctrl-Z", "suspend the player (fg brings it back)", nullptr, 0, "\x1a", SUSPEND, 0},
};

}  // namespace controls
