// Turns the bytes a terminal sends into console key presses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace term {

// Key input register bits, as the console numbers them.
enum Button : uint16_t {
    BUTTON_A = 1 << 0, BUTTON_B = 1 << 1, BUTTON_SELECT = 1 << 2, BUTTON_START = 1 << 3,
    BUTTON_RIGHT = 1 << 4, BUTTON_LEFT = 1 << 5, BUTTON_UP = 1 << 6, BUTTON_DOWN = 1 << 7,
    BUTTON_R = 1 << 8, BUTTON_L = 1 << 9,
};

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
