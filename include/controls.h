// The controls, a line a key: the README's key table, the terminal player's --help and legend,
// and the page's key table, keys and gamepad buttons all come from here.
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
    uint16_t pad;         // the buttons those bytes press together, with BUTTONS
    const char *page;     // the keys as a browser's key events name them, one a button in the order of
                          // `buttons`, or nullptr for a line the page does not have
    const char *gamepad;  // the gamepad's buttons for them, or nullptr
    const char *numbers;  // their numbers in a standard-mapping gamepad's buttons, one a button in the
                          // order of `buttons`, or nullptr
};

inline constexpr Control TABLE[] = {
    {"Up / Down", "arrow keys", "next / previous name in the list", "arrows=D-pad", 0, "\x1b[A\x1b[B", BUTTONS,
     keypad::UP | keypad::DOWN, "ArrowUp ArrowDown",
     "direction pad or left stick", "12 13"},
    {"Right / Left", "arrow keys", "jump eight names on / back", nullptr, 0, "\x1b[C\x1b[D", BUTTONS,
     keypad::RIGHT | keypad::LEFT, "ArrowRight ArrowLeft",
     "direction pad or left stick", "15 14"},
    {"A", "x", "check the answer", "x=A", 0, "x", BUTTONS, keypad::A, "x", "right face button", "1"},
    {"B", "z", "hint (costs 1 point)", "z=B", 0, "z", BUTTONS, keypad::B, "z", "bottom face button", "0"},
    {"Start", "Enter", "reset dialog", "Enter=Start", 1, "\r", BUTTONS, keypad::START, "Enter",
     "right centre button", "9"},
    {"Select", "Backspace", "options menu", "Backspace=Select", 1, "\x7f", BUTTONS, keypad::SELECT,
     "Backspace", "left centre button", "8"},
    {"L / R", "a / s", "step the picker by ten", "a=L  s=R", 0, "as", BUTTONS, keypad::L | keypad::R, "a s",
     "left / right shoulder button", "4 5"},
    {"", "q, Ctrl-C", "quit the player", "q=quit", 1, "q\x03", QUIT, 0, nullptr, nullptr, nullptr},
    {"", "Ctrl-Z", "suspend the player (fg brings it back)", nullptr, 0, "\x1a", SUSPEND, 0, nullptr, nullptr, nullptr},
};

}  // namespace controls
