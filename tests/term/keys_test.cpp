// The terminal player's key decoder: bytes to presses, whole or split anywhere, and its key table.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "termkeys.h"

namespace term {
void PrintTo(const KeyEvent &event, std::ostream *out) {
    if (event.kind == controls::QUIT) *out << "quit";
    else if (event.kind == controls::SUSPEND) *out << "suspend";
    else *out << "buttons 0x" << std::hex << event.buttons;
}
}  // namespace term

using term::KeyDecoder;
using term::KeyEvent;
using Events = std::vector<KeyEvent>;

namespace {

KeyEvent key(uint16_t buttons) { return {controls::BUTTONS, buttons}; }
const KeyEvent QUIT = {controls::QUIT, 0};
const KeyEvent SUSPEND = {controls::SUSPEND, 0};

Events decode(KeyDecoder &decoder, const std::string &bytes) { return decoder.feed(bytes.data(), bytes.size()); }

Events decode(const std::string &bytes) {
    KeyDecoder decoder;
    return decode(decoder, bytes);
}

void append(Events &to, const Events &more) { to.insert(to.end(), more.begin(), more.end()); }

struct Case {
    const char *what;
    std::string bytes;
    Events events;
};

// Each stray sequence is followed by z, which must still read as B.
const Case CASES[] = {
    {"x", "x", {key(keypad::A)}},
    {"z", "z", {key(keypad::B)}},
    {"Enter", "\r", {key(keypad::START)}},
    {"Enter as line feed", "\n", {key(keypad::START)}},
    {"Backspace as DEL", "\x7f", {key(keypad::SELECT)}},
    {"Backspace as BS", "\x08", {key(keypad::SELECT)}},
    {"a", "a", {key(keypad::L)}},
    {"s", "s", {key(keypad::R)}},
    {"shifted letters", "XZAS", {key(keypad::A), key(keypad::B), key(keypad::L), key(keypad::R)}},
    {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D",
     {key(keypad::UP), key(keypad::DOWN), key(keypad::RIGHT), key(keypad::LEFT)}},
    {"arrows in application mode", "\x1bOA\x1bOD", {key(keypad::UP), key(keypad::LEFT)}},
    {"arrow with a modifier", "\x1b[1;5C", {key(keypad::RIGHT)}},
    {"q", "q", {QUIT}},
    {"Ctrl-C", "\x03", {QUIT}},
    {"Ctrl-Z", "\x1a", {SUSPEND}},
    {"other keys", "k1 \t\x1b[H\x1b[5~\x1b[15;2~\x1bOP\x1b[[A\x1bx\xc3\xa9z", {key(keypad::B)}},
    {"a burst keeps its order", "\x1b[Ax\x1b[5~z", {key(keypad::UP), key(keypad::A), key(keypad::B)}},
    {"old-style mouse reports with key bytes", "\x1b[M xq\x1b[Ma\x7f\xe0z", {key(keypad::B)}},
    {"newer mouse reports", "\x1b[<0;88;113M\x1b[<0;88;113m\x1b[32;88;113Mz", {key(keypad::B)}},
    {"a long sequence ending in a key's letter", "\x1b[" + std::string(60, '1') + ";2;3x" + "z", {key(keypad::B)}},
    {"a private reply ending in an arrow's letter", "\x1b[?1;2A\x1b[>0;95;0c\x1b[1 Az", {key(keypad::B)}},
    {"control strings", "\x1b]11;rgb:zzzz/aaaa/ssss\x07\x1b]0;xq\x1b\\\x1bP1$r0;1m\x1b\\\x1b_Gi=31;OK\x1b\\z",
     {key(keypad::B)}},
    {"a character set designation", "\x1b(B\x1b$)Az", {key(keypad::B)}},
    {"Esc inside a sequence starts the next one", "\x1b[1;\x1b[A\x1b]0;t\x1b[B", {key(keypad::UP), key(keypad::DOWN)}},
    {"Ctrl-C and Ctrl-Z inside a sequence still act", "\x1b]0;x\x03\x1b[1\x1a", {QUIT, SUSPEND}},
    {"Esc and a control is the control", "\x1b\x03", {QUIT}},
};

}  // namespace

TEST(TermKeys, BytesToButtons) {
    for (const Case &c : CASES) EXPECT_EQ(decode(c.bytes), c.events) << c.what;
}

TEST(TermKeys, SplitAnywhere) {
    for (const Case &c : CASES) {
        for (std::size_t at = 1; at < c.bytes.size(); at++) {
            KeyDecoder decoder;
            Events events = decode(decoder, c.bytes.substr(0, at));
            append(events, decode(decoder, c.bytes.substr(at)));
            EXPECT_EQ(events, c.events) << c.what << ", split after byte " << at;
        }
        KeyDecoder decoder;
        Events events;
        for (char byte : c.bytes) append(events, decode(decoder, std::string(1, byte)));
        EXPECT_EQ(events, c.events) << c.what << ", a byte at a time";
    }
}

TEST(TermKeys, LoneEscape) {
    KeyDecoder decoder;
    EXPECT_EQ(decode(decoder, "x\x1b"), Events{key(keypad::A)});
    EXPECT_TRUE(decoder.escapeWaiting());
    // Straight after an Esc a letter is Alt with it, not a key.
    EXPECT_TRUE(decode(decoder, "x").empty());
    EXPECT_FALSE(decoder.escapeWaiting());

    // Once the Esc has stood alone, the next key counts.
    decode(decoder, "\x1b");
    decoder.escapeTimedOut();
    EXPECT_FALSE(decoder.escapeWaiting());
    EXPECT_EQ(decode(decoder, "x"), Events{key(keypad::A)});

    // A sequence split after its Esc is still one, however late the rest comes.
    decode(decoder, "\x1b");
    decoder.escapeTimedOut();
    EXPECT_EQ(decode(decoder, "[A"), Events{key(keypad::UP)});

    // Once a sequence has begun there is nothing to wait for.
    decode(decoder, "\x1b[1;");
    EXPECT_FALSE(decoder.escapeWaiting());
    EXPECT_EQ(decode(decoder, "\x1b\x1b[B"), Events{key(keypad::DOWN)});
}

// The keys each line of the controls table names press the buttons it names.
TEST(TermKeys, ControlsTableMatchesTheDecoder) {
    for (const controls::Control &control : controls::TABLE) {
        Events events = decode(control.typed);
        ASSERT_FALSE(events.empty()) << control.keys;
        uint16_t pressed = 0;
        for (const KeyEvent &event : events) {
            EXPECT_EQ(event.kind, control.kind) << control.keys;
            EXPECT_EQ(__builtin_popcount(event.buttons), control.kind == controls::BUTTONS ? 1 : 0) << control.keys;
            pressed |= event.buttons;
        }
        EXPECT_EQ(pressed, control.pad) << control.keys;
    }
}
