// Turns the bytes a terminal sends into console key presses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "keypad.h"

namespace term {

struct KeyEvent {
    uint16_t buttons;  // 0 with quit set
    bool quit;
    bool operator==(const KeyEvent &o) const { return buttons == o.buttons && quit == o.quit; }
};

class KeyDecoder {
public:
    // Decodes what it can; an escape sequence cut short stays pending until more bytes come.
    std::vector<KeyEvent> feed(const char *bytes, std::size_t count);
    // True while an escape sequence is incomplete.
    bool pending() const { return !partial_.empty(); }
    // Gives up on an incomplete escape sequence (a lone Esc press): it is dropped.
    void flush() { partial_.clear(); }

private:
    std::string partial_;
};

// The keyboard controls, one "key  button" line each, for the help text and the frame.
extern const char *const CONTROLS[][2];
extern const int CONTROL_COUNT;

}  // namespace term
