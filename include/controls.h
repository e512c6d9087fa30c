// The controls, a line a key: the README's key table, the terminal player's --help and legend,
// and the page's key table, keys and gamepad buttons all come from here.
#pragma once
#include <stdint.h>

#include "keypad.h"

namespace controls {

// What a line's keys do: press console buttons, or act on the terminal player itself.
enum Kind : uint8_t { BUTTONS, QUIT, SUSPEND };

// The line's entry in the terminal frame's legend, on its first or second line.
struct Legend {
    const char *text = nullptr;
    int line = 0;
};

// What a terminal sends for the keys, one key after the other, and what they do.
struct Typed {
    const char *bytes;
    Kind kind;
    uint16_t pad;  // the buttons those bytes press together, with BUTTONS
};

// One console button on the page: the key as a browser's key events name it, and its number among a
// standard-mapping gamepad's buttons.
struct PageKey {
    const char *key = nullptr;
    int number = -1;
};

// The line on the page, with a key for each of its buttons in the order of `buttons`; a line the page
// does not have has no gamepad.
struct Page {
    const char *gamepad = nullptr;  // the gamepad's buttons, in words
    PageKey keys[2] = {};
};

struct Control {
    const char *buttons;  // the console's buttons, "A / B" ("" for the player's own keys)
    const char *keys;     // the keyboard's keys, in words
    const char *action;   // what it does on the main screen
    Legend legend;
    Typed typed;
    Page page;
};

inline constexpr Control TABLE[] = {
    {"Up / Down", "arrow keys", "next / previous name in the list", Legend{"arrows=D-pad", 0},
     Typed{"\x1b[A\x1b[B", BUTTONS, keypad::UP | keypad::DOWN},
     Page{"direction pad or left stick", {{"ArrowUp", 12}, {"ArrowDown", 13}}}},
    {"Right / Left", "arrow keys", "jump eight names on / back", Legend{},
     Typed{"\x1b[C\x1b[D", BUTTONS, keypad::RIGHT | keypad::LEFT},
     Page{"direction pad or left stick", {{"ArrowRight", 15}, {"ArrowLeft", 14}}}},
    {"A", "x", "check the answer", Legend{"x=A", 0}, Typed{"x", BUTTONS, keypad::A},
     Page{"right face button", {{"x", 1}}}},
    {"B", "z", "hint (costs 1 point)", Legend{"z=B", 0}, Typed{"z", BUTTONS, keypad::B},
     Page{"bottom face button", {{"z", 0}}}},
    {"Start", "Enter", "reset dialog", Legend{"Enter=Start", 1}, Typed{"\r", BUTTONS, keypad::START},
     Page{"right centre button", {{"Enter", 9}}}},
    {"Select", "Backspace", "options menu", Legend{"Backspace=Select", 1}, Typed{"\x7f", BUTTONS, keypad::SELECT},
     Page{"left centre button", {{"Backspace", 8}}}},
    {"L / R", "a / s", "step the picker by ten", Legend{"a=L  s=R", 0}, Typed{"as", BUTTONS, keypad::L | keypad::R},
     Page{"left / right shoulder button", {{"a", 4}, {"s", 5}}}},
    {"", "q, Ctrl-C", "quit the player", Legend{"q=quit", 1}, Typed{"q\x03", QUIT, 0}, Page{}},
    {"", "Ctrl-Z", "suspend the player (fg brings it back)", Legend{}, Typed{"\x1a", SUSPEND, 0}, Page{}},
};

}  // namespace controls
