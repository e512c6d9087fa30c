// What the terminfo database says about a terminal, and the sequences the player writes to it.
#pragma once
#include <string>

// Not in term::, whose name the terminfo library's header takes for a type.
namespace terminfo {

enum class Found { CURSOR_ADDRESSING, NO_CURSOR_ADDRESSING, NO_ENTRY };

// The sequences of one terminal, with padding, from its entry or, for a name without an entry
// here, from an ANSI terminal's. Empty where the terminal has no such capability.
struct Sequences {
    std::string enter;  // the alternate screen (or a clear screen), cursor hidden, no attributes
    std::string leave;  // attributes off, cursor shown, the alternate screen left (or cleared)
    std::string clear;  // attributes off and the screen blank, the cursor at the top left
    std::string colour; // the console's white on black, or empty without colours
    std::string plain;  // attributes off
    std::string cup;    // the raw cursor-addressing capability, for moveTo()
    bool ansi = false;  // its sequences are ANSI ones (cup begins with Esc [): it takes ANSI queries
};

// Loads the entry of `name` (with standard output as the terminal) into `out`.
Found load(const char *name, Sequences &out);
// The cursor to 0-based row and column.
std::string moveTo(const Sequences &sequences, int row, int column);

}  // namespace terminfo
