// The key decoder's states, byte by byte.
#include "termkeys.h"

namespace term {

namespace {

constexpr unsigned char ESC = 0x1B, BEL = 0x07;

// The progressive keyboard protocol's numbers: modifier bits (sent plus one), event types, and
// the keypad's keys that the player knows.
constexpr int SHIFT = 1, CTRL = 4, LOCKS = 64 | 128;
constexpr int PRESS = 1;
constexpr int KEYPAD_ENTER = 57414, KEYPAD_LEFT = 57417, KEYPAD_RIGHT = 57418, KEYPAD_UP = 57419, KEYPAD_DOWN = 57420;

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

// A key that types the byte c.
void press(unsigned char c, std::vector<KeyEvent> &events) {
    if (c == 'q' || c == 'Q' || c == 0x03) {
        events.push_back({controls::QUIT, 0});
    } else if (c == 0x1A) {
        events.push_back({controls::SUSPEND, 0});
    } else if (uint16_t b = plain(c)) {
        events.push_back({controls::BUTTONS, b});
    }
}

// A key of the keyboard protocol, as its code and modifiers.
void protocolKey(int code, int modifiers, std::vector<KeyEvent> &events) {
    const int held = (modifiers - 1) & ~(LOCKS | SHIFT);
    if (held == CTRL && code >= 'a' && code <= 'z') {
        code &= 0x1F;  // the control byte the key would have typed
    } else if (held != 0) {
        return;  // with Alt, Ctrl and the like: not one of the player's keys
    }
    switch (code) {
    case KEYPAD_ENTER: press('\r', events); return;
    case KEYPAD_UP: events.push_back({controls::BUTTONS, keypad::UP}); return;
    case KEYPAD_DOWN: events.push_back({controls::BUTTONS, keypad::DOWN}); return;
    case KEYPAD_RIGHT: events.push_back({controls::BUTTONS, keypad::RIGHT}); return;
    case KEYPAD_LEFT: events.push_back({controls::BUTTONS, keypad::LEFT}); return;
    default: break;
    }
    if (code >= 0 && code < 0x80 && code != ESC) press(static_cast<unsigned char>(code), events);
}

// The numbers of "key[:...][;modifiers[:event][;...]]", with the protocol's defaults; false when
// the parameters have another form.
bool keyFields(const char *text, int count, int &key, int &modifiers, int &event) {
    int values[2][2] = {{1, 0}, {1, PRESS}};
    int field = 0, sub = 0, number = 0;
    bool digits = false;
    for (int i = 0; i <= count; i++) {
        const char c = i < count ? text[i] : ';';
        if (c >= '0' && c <= '9') {
            number = number < 1000000 ? number * 10 + (c - '0') : number;
            digits = true;
            continue;
        }
        if (c != ';' && c != ':') return false;
        if (digits && field < 2 && sub < 2) values[field][sub] = number;
        number = 0;
        digits = false;
        if (c == ':') {
            sub++;
        } else {
            field++;
            sub = 0;
        }
    }
    key = values[0][0];
    modifiers = values[1][0];
    event = values[1][1];
    return true;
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

KeyDecoder::Replies KeyDecoder::takeReplies() {
    Replies replies = replies_;
    replies_ = Replies();
    return replies;
}

void KeyDecoder::ground(unsigned char c, std::vector<KeyEvent> &events) {
    state_ = GROUND;
    if (c == ESC) state_ = ESCAPE;
    else press(c, events);
}

void KeyDecoder::startEscape(unsigned char c, std::vector<KeyEvent> &events) {
    length_ = 0;
    switch (c) {
    case '[':
        state_ = CSI;
        return;
    case 'O':
        state_ = SS3;
        return;
    case 'P': case ']': case '^': case '_':  // device control, operating system, privacy, application
        state_ = STRING;
        return;
    case ESC:
        return;  // the first Esc was a key of its own
    default:
        break;
    }
    if (intermediate(c)) {
        state_ = ESCAPE_INTERMEDIATE;
    } else if (c < 0x20) {
        ground(c, events);
    } else {
        state_ = GROUND;  // Alt with a key: not one of the player's
    }
}

void KeyDecoder::finish(unsigned char final, std::vector<KeyEvent> &events) {
    if (state_ == CSI && length_ > 0 && parameters_[0] == '?') {
        if (final == 'u') replies_.keyboardFlags = true;
        else if (final == 'c') replies_.deviceAttributes = true;
        return;
    }
    int key, modifiers, event;
    if (length_ > PARAMETERS || !keyFields(parameters_, length_, key, modifiers, event) || event != PRESS) return;
    if (final == 'u' && state_ == CSI) protocolKey(key, modifiers, events);
    else if (uint16_t b = arrow(final)) events.push_back({controls::BUTTONS, b});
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
        if (length_ == 0 && c == 'M') {  // an old-style mouse report: three bytes of any value follow
            state_ = MOUSE;
            break;
        }
        if (length_ == 0 && c == '[') {  // the Linux console's function keys: one more byte
            state_ = CSI_LINUX;
            break;
        }
        [[fallthrough]];
    case SS3:
        if (parameter(c) || intermediate(c)) {
            if (length_ < PARAMETERS) parameters_[length_] = static_cast<char>(c);
            if (length_ <= PARAMETERS) length_++;
        } else if (finalByte(c)) {
            finish(c, events);
            state_ = GROUND;
        } else {
            ground(c, events);  // not part of a sequence: a byte of its own
        }
        break;
    case CSI_LINUX:
        state_ = GROUND;
        break;
    case MOUSE:
        if (++length_ == 3) state_ = GROUND;
        break;
    case STRING:
        if (c == BEL) state_ = GROUND;
        else if (c == ESC) state_ = STRING_ESCAPE;
        else if (c < 0x20 && !(c >= 0x08 && c <= 0x0D)) ground(c, events);  // Ctrl-C and Ctrl-Z still act
        else if (++length_ >= STRING_LIMIT) state_ = GROUND;
        break;
    case STRING_ESCAPE:
        if (c == '\\') {
            state_ = GROUND;
        } else {
            state_ = ESCAPE;
            startEscape(c, events);
        }
        break;
    }
}

}  // namespace term
