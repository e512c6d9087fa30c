// The key decoder's states, byte by byte.
#include "termkeys.h"

#include <ctype.h>

#include <string>

namespace term {

namespace {

constexpr unsigned char ESC = 0x1B, BEL = 0x07;

// The progressive keyboard protocol's numbers: modifier bits (sent plus one), event types, and
// the keypad's keys that the player knows.
constexpr int SHIFT = 1, CTRL = 4, LOCKS = 64 | 128;
constexpr int PRESS = 1;
constexpr int KEYPAD_ENTER = 57414, KEYPAD_LEFT = 57417, KEYPAD_RIGHT = 57418, KEYPAD_UP = 57419, KEYPAD_DOWN = 57420;

// The keys of the controls table, each with the bytes a terminal sends for it.
struct Key {
    std::string bytes;
    controls::Kind kind;
    uint16_t buttons;
    std::string word;  // its name in plain mode, or empty
};

std::string lower(std::string text) {
    for (char &c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

uint16_t buttonNamed(const std::string &name) {
    for (const keypad::Named &named : keypad::NAMES)
        if (lower(named.name) == lower(name)) return named.bit;
    return 0;
}

// "Up / Down": the names one a key, in the order of the keys.
std::vector<std::string> buttonNames(const char *buttons) {
    std::vector<std::string> names;
    std::string text = buttons;
    for (size_t at = 0; !text.empty() && at != std::string::npos;) {
        size_t end = text.find(" / ", at);
        names.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? end : end + 3;
    }
    return names;
}

// "\x1b[A\x1b[B": an escape sequence up to its final byte, or one byte, a key.
std::vector<std::string> typedKeys(const char *typed) {
    std::vector<std::string> keys;
    for (const char *c = typed; *c;) {
        const char *end = c + 1;
        if (*c == ESC && *end) {
            end++;
            while (*end && !(*end >= 0x40 && *end <= 0x7E)) end++;
            if (*end) end++;
        }
        keys.emplace_back(c, end);
        c = end;
    }
    return keys;
}

const std::vector<Key> &keyTable() {
    static const std::vector<Key> table = [] {
        std::vector<Key> keys;
        for (const controls::Control &control : controls::TABLE) {
            const std::vector<std::string> typed = typedKeys(control.typed.bytes), names = buttonNames(control.buttons);
            for (size_t i = 0; i < typed.size(); i++) {
                Key key{typed[i], control.typed.kind, 0, ""};
                const bool letter = typed[i].size() == 1 && isgraph(static_cast<unsigned char>(typed[i][0]));
                if (control.typed.kind == controls::BUTTONS) {
                    const std::string name = names.size() == typed.size() ? names[i] : names.empty() ? "" : names[0];
                    key.buttons = names.size() == typed.size() ? buttonNamed(name) : control.typed.pad;
                    key.word = letter ? typed[i] : lower(name);
                } else if (letter) {
                    key.word = typed[i];
                }
                keys.push_back(key);
            }
        }
        return keys;
    }();
    return table;
}

const Key *findKey(const std::string &bytes) {
    for (const Key &key : keyTable())
        if (key.bytes == bytes) return &key;
    return nullptr;
}

// The key of an arrow's final byte, with or without parameters, or 0.
uint16_t arrow(unsigned char c) {
    const Key *key = findKey(std::string("\x1b[") + static_cast<char>(c));
    return key != nullptr && key->kind == controls::BUTTONS ? key->buttons : 0;
}

// A key that types the byte c. Besides the table's bytes: capitals as their letters, and Enter
// and Backspace as the terminals that send line feed or BS for them.
void press(unsigned char c, std::vector<KeyEvent> &events) {
    if (c == '\n') c = '\r';
    else if (c == 0x08) c = 0x7F;
    const Key *key = findKey(std::string(1, static_cast<char>(c)));
    if (key == nullptr && isupper(c)) key = findKey(std::string(1, static_cast<char>(tolower(c))));
    if (key != nullptr) events.push_back({key->kind, key->buttons});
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
    case KEYPAD_UP: events.push_back({controls::BUTTONS, arrow('A')}); return;
    case KEYPAD_DOWN: events.push_back({controls::BUTTONS, arrow('B')}); return;
    case KEYPAD_RIGHT: events.push_back({controls::BUTTONS, arrow('C')}); return;
    case KEYPAD_LEFT: events.push_back({controls::BUTTONS, arrow('D')}); return;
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
    body_ = 0;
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
    else if (uint16_t b = arrow(final); b && ((modifiers - 1) & ~(LOCKS | SHIFT)) == 0) events.push_back({controls::BUTTONS, b});
}

void KeyDecoder::step(unsigned char c, std::vector<KeyEvent> &events) {
    const State before = state_;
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
    if (before != GROUND && before != ESCAPE && state_ == before && ++body_ >= SEQUENCE_LIMIT) state_ = GROUND;
}

}  // namespace term

namespace term {

bool wordKey(const std::string &word, KeyEvent &event) {
    for (const Key &key : keyTable()) {
        if (!key.word.empty() && key.word == lower(word)) {
            event = {key.kind, key.buttons};
            return true;
        }
    }
    return false;
}

std::string keyWords() {
    std::string words;
    for (const Key &key : keyTable())
        if (!key.word.empty()) words += (words.empty() ? "" : " ") + key.word;
    return words;
}

}  // namespace term
