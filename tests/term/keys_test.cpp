#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "termkeys.h"

namespace term {
void PrintTo(const KeyEvent &event, std::ostream *out) {
    if (event.quit) *out << "quit";
    else *out << "buttons 0x" << std::hex << event.buttons;
}
}  // namespace term

using term::KeyDecoder;
using term::KeyEvent;

namespace {

KeyEvent key(uint16_t buttons) { return {buttons, false}; }
const KeyEvent QUIT = {0, true};

std::vector<KeyEvent> decode(const std::string &bytes) {
    KeyDecoder decoder;
    return decoder.feed(bytes.data(), bytes.size());
}

}  // namespace

TEST(TermKeys, BytesToButtons) {
    struct Case {
        const char *what;
        std::string bytes;
        std::vector<KeyEvent> events;
    };
    const Case cases[] = {
        {"x", "x", {key(keypad::A)}},
        {"z", "z", {key(keypad::B)}},
        {"Enter", "\r", {key(keypad::START)}},
        {"Enter as line feed", "\n", {key(keypad::START)}},
        {"Backspace as DEL", "\x7f", {key(keypad::SELECT)}},
        {"Backspace as BS", "\x08", {key(keypad::SELECT)}},
        {"a", "a", {key(keypad::L)}},
        {"s", "s", {key(keypad::R)}},
        {"shifted letters", "XZAS",
         {key(keypad::A), key(keypad::B), key(keypad::L), key(keypad::R)}},
        {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D",
         {key(keypad::UP), key(keypad::DOWN), key(keypad::RIGHT), key(keypad::LEFT)}},
        {"arrows in application mode", "\x1bOA\x1bOD", {key(keypad::UP), key(keypad::LEFT)}},
        {"arrow with a modifier", "\x1b[1;5C", {key(keypad::RIGHT)}},
        {"q", "q", {QUIT}},
        {"Ctrl-C", "\x03", {QUIT}},
        {"other keys and sequences", "k1 \x1b[H\x1b[5~\x1bOP\x1bx\t", {}},
        {"a burst keeps its order", "\x1b[Ax\x1b[5~z", {key(keypad::UP), key(keypad::A), key(keypad::B)}},
    };
    for (const Case &c : cases) EXPECT_EQ(decode(c.bytes), c.events) << c.what;
}

TEST(TermKeys, SequenceSplitAcrossReads) {
    KeyDecoder decoder;
    EXPECT_EQ(decoder.feed("x\x1b", 2), (std::vector<KeyEvent>{key(keypad::A)}));
    EXPECT_TRUE(decoder.pending());
    EXPECT_TRUE(decoder.feed("[1;", 3).empty());
    EXPECT_EQ(decoder.feed("2B", 2), (std::vector<KeyEvent>{key(keypad::DOWN)}));
    EXPECT_FALSE(decoder.pending());
}

TEST(TermKeys, LoneEscapeIsDropped) {
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b", 1).empty());
    decoder.flush();
    // Had the Esc stayed, "[A" would read as Up; alone, 'A' is L.
    EXPECT_EQ(decoder.feed("[A", 2), (std::vector<KeyEvent>{key(keypad::L)}));
    // Esc Esc is a lone Esc followed by whatever the second one starts.
    EXPECT_EQ(decoder.feed("\x1b\x1b[A", 4), (std::vector<KeyEvent>{key(keypad::UP)}));
}
