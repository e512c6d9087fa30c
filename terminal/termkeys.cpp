#include "termkeys.h"

namespace term {

const char *const CONTROLS[][2] = {
    {"arrows", "direction pad"}, {"x", "A"}, {"z", "B"}, {"Enter", "Start"},
    {"Backspace", "Select"}, {"a", "L"}, {"s", "R"}, {"q, Ctrl-C", "quit"},
};
const int CONTROL_COUNT = sizeof CONTROLS / sizeof CONTROLS[0];

namespace {

constexpr char ESC = 0x1B;

uint16_t arrow(char final) {
    switch (final) {
    case 'A': return keypad::UP;
    case 'B': return keypad::DOWN;
    case 'C': return keypad::RIGHT;
    case 'D': return keypad::LEFT;
    default: return 0;
    }
}

// The button of a plain byte, or 0.
uint16_t plain(char c) {
    switch (c) {
    case 'x': case 'X': return keypad::A;
    case 'z': case 'Z': return keypad::B;
    case '\r': case '\n': return keypad::START;
    case 0x7F: case 0x08: return keypad::SELECT;
    case 'a': case 'A': return keypad::L;
    case 's': case 'S': return keypad::R;
    default: return 0;
    }
}

bool quits(char c) { return c == 'q' || c == 'Q' || c == 0x03; }

}  // namespace

std::vector<KeyEvent> KeyDecoder::feed(const char *bytes, std::size_t count) {
    std::vector<KeyEvent> events;
    std::string in = partial_ + std::string(bytes, count);
    partial_.clear();
    std::size_t i = 0;
    while (i < in.size()) {
        char c = in[i];
        if (c != ESC) {
            if (quits(c)) events.push_back({0, true});
            else if (uint16_t b = plain(c)) events.push_back({b, false});
            i++;
            continue;
        }
        // Esc [ parameters final (CSI), Esc O final (SS3), or Esc and one byte (Alt+key, ignored).
        if (i + 1 >= in.size()) break;
        char kind = in[i + 1];
        if (kind == '[') {
            std::size_t j = i + 2;
            while (j < in.size() && !(in[j] >= 0x40 && in[j] <= 0x7E)) j++;
            if (j >= in.size()) break;
            if (uint16_t b = arrow(in[j])) events.push_back({b, false});
            i = j + 1;
        } else if (kind == 'O') {
            if (i + 2 >= in.size()) break;
            if (uint16_t b = arrow(in[i + 2])) events.push_back({b, false});
            i += 3;
        } else {
            i += kind == ESC ? 1 : 2;
        }
    }
    partial_ = in.substr(i);
    if (partial_.size() > 16) partial_.clear();  // no key sends that much; not worth holding
    return events;
}

}  // namespace term
