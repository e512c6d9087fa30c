// The key decoder's states, byte by byte.
#include "termkeys.h"

namespace term {

namespace {

constexpr unsigned char ESC = 0x1B, BEL = 0x07;

uint16_t arrow(unsigned char c) {
    switch (c) {
    case 'A': return keypad::UP;
    case 'B': return keypad::DOWN;
    case 'C': return keypad::RIGHT;
    case 'D': return keypad::LEFT;
    default: return 0;
    }
}

// The button of a plain byte, or 0.
uint16_t plain(unsigned char c) {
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

bool parameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool intermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool finalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

std::vector<KeyEvent> KeyDecoder::feed(const char *bytes, std::size_t count) {
    std::vector<KeyEvent> events;
    for (std::size_t i = 0; i < count; i++) step(static_cast<unsigned char>(bytes[i]), events);
    return events;
}

void KeyDecoder::ground(unsigned char c, std::vector<KeyEvent> &events) {
    state_ = GROUND;
    if (c == ESC) {
        state_ = ESCAPE;
        escapeAlone_ = false;
    } else if (c == 'q' || c == 'Q' || c == 0x03) {
        events.push_back({controls::QUIT, 0});
    } else if (c == 0x1A) {
        events.push_back({controls::SUSPEND, 0});
    } else if (uint16_t b = plain(c)) {
        events.push_back({controls::BUTTONS, b});
    }
}

void KeyDecoder::startEscape(unsigned char c, std::vector<KeyEvent> &events) {
    switch (c) {
    case '[':
        state_ = CSI;
        firstByte_ = arrowForm_ = true;
        return;
    case 'O':
        state_ = SS3;
        arrowForm_ = true;
        return;
    case 'P': case ']': case '^': case '_':  // device control, operating system, privacy, application
        state_ = STRING;
        return;
    case ESC:
        escapeAlone_ = false;  // the first Esc was a key of its own
        return;
    default:
        break;
    }
    if (intermediate(c)) {
        state_ = ESCAPE_INTERMEDIATE;
    } else if (c < 0x20 || escapeAlone_) {
        ground(c, events);
    } else {
        state_ = GROUND;  // Alt with a key: not one of the player's
    }
}

void KeyDecoder::step(unsigned char c, std::vector<KeyEvent> &events) {
    switch (state_) {
    case GROUND:
        ground(c, events);
        break;
    case ESCAPE:
        startEscape(c, events);
        break;
    case ESCAPE_INTERMEDIATE:
        if (intermediate(c)) break;
        if (c >= 0x30 && c <= 0x7E) state_ = GROUND;
        else ground(c, events);  // not part of a sequence: a byte of its own
        break;
    case CSI:
        if (firstByte_ && c == 'M') {  // an old-style mouse report: three bytes of any value follow
            state_ = MOUSE;
            mouseLeft_ = 3;
            break;
        }
        if (firstByte_ && c == '[') {  // the Linux console's function keys: one more byte
            state_ = CSI_LINUX;
            break;
        }
        firstByte_ = false;
        [[fallthrough]];
    case SS3:
        if (parameter(c)) {
            if (!(c == ';' || (c >= '0' && c <= '9'))) arrowForm_ = false;
        } else if (intermediate(c)) {
            arrowForm_ = false;
        } else if (finalByte(c)) {
            if (uint16_t b = arrowForm_ ? arrow(c) : 0) events.push_back({controls::BUTTONS, b});
            state_ = GROUND;
        } else {
            ground(c, events);  // not part of a sequence: a byte of its own
        }
        break;
    case CSI_LINUX:
        state_ = GROUND;
        break;
    case MOUSE:
        if (--mouseLeft_ == 0) state_ = GROUND;
        break;
    case STRING:
        if (c == BEL) state_ = GROUND;
        else if (c == ESC) state_ = STRING_ESCAPE;
        else if (c < 0x20 && !(c >= 0x08 && c <= 0x0D)) ground(c, events);  // Ctrl-C and Ctrl-Z still act
        break;
    case STRING_ESCAPE:
        if (c == '\\') {
            state_ = GROUND;
        } else {
            state_ = ESCAPE;
            escapeAlone_ = false;
            startEscape(c, events);
        }
        break;
    }
}

}  // namespace term
