// The terminal player's key decoder: bytes to presses, whole or split anywhere, and its key table.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "termkeys.h"

namespace term {
// GoogleTest finds this by argument-dependent lookup, so it must stay in KeyEvent's namespace for
// a failed comparison to name the events.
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

// The size is passed along, so a NUL byte, which the random test can produce, is fed like any
// other.
Events decode(KeyDecoder &decoder, const std::string &bytes) { return decoder.feed(bytes.data(), bytes.size()); }

// Starts from a fresh decoder, so no half-read sequence carries over between calls; the overload
// above goes on from wherever its decoder stands.
Events decode(const std::string &bytes) {
    KeyDecoder decoder;
    return decode(decoder, bytes);
}

void append(Events &to, const Events &more) { to.insert(to.end(), more.begin(), more.end()); }

// One input and the exact events it must give, in order; `what` names the case when it fails.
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
    {"arrow with Shift", "\x1b[1;2C", {key(keypad::RIGHT)}},
    // As with a letter: Ctrl, Alt and both, legacy and as key reports, then z.
    {"arrows with Ctrl or Alt", "\x1b[1;5C\x1b[1;3A\x1b[1;7B\x1b[1;5:1D\x1b[57419;5u\x1b[57420;3uz", {key(keypad::B)}},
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
    // The bytes of Enter, Backspace and Esc inside a control string are part of it, then z.
    {"CR, LF, BS and Esc inside OSC, DCS and APC strings",
     "\x1b]0;a\rb\nc\x08d\x1bx\x07\x1bP1\r\n\x08\x1bs\x1b\\\x1b_G\r\x08\n\x1bq\x1b\\z", {key(keypad::B)}},
    {"Ctrl-C and Ctrl-Z inside a sequence still act", "\x1b]0;x\x03\x1b[1\x1a", {QUIT, SUSPEND}},
    {"Esc and a control is the control", "\x1b\x03", {QUIT}},
    // The progressive keyboard protocol: only presses act.
    {"a key's press, repeats and release", "\x1b[120u\x1b[120;1:2u\x1b[120;1:2u\x1b[120;1:3u", {key(keypad::A)}},
    {"an arrow's press, repeat and release", "\x1b[1;1:1A\x1b[1;1:2A\x1b[1;1:3A", {key(keypad::UP)}},
    {"keys with Shift, Caps Lock and Num Lock, and alternate keys",
     "\x1b[122;2u\x1b[97;65u\x1b[115;129:1u\x1b[120:88;2u",
     {key(keypad::B), key(keypad::L), key(keypad::R), key(keypad::A)}},
    {"Enter, keypad Enter and Backspace", "\x1b[13u\x1b[57414u\x1b[127u",
     {key(keypad::START), key(keypad::START), key(keypad::SELECT)}},
    {"q, Ctrl-C and Ctrl-Z", "\x1b[113u\x1b[99;5u\x1b[122;5u", {QUIT, QUIT, SUSPEND}},
    {"the keypad's arrows", "\x1b[57419u\x1b[57420u", {key(keypad::UP), key(keypad::DOWN)}},
    {"keys that are not the player's",
     "\x1b[120;3u\x1b[99;5:3u\x1b[27u\x1b[57441;2u\x1b[57441;2:3u\x1b[120;9u\x1b[2;1:1~z",
     {key(keypad::B)}},
};

}  // namespace

TEST(TermKeys, BytesToButtons) {
    for (const Case &c : CASES) EXPECT_EQ(decode(c.bytes), c.events) << c.what;
}

// The decoder has to carry a sequence across feeds. "\x1b[A" is cut as Esc, then [A, and as Esc [,
// then A; both must give the one UP that the whole gives.
TEST(TermKeys, SplitAnywhere) {
    for (const Case &c : CASES) {
        // A cut at 0 would be the whole input, which BytesToButtons covers. One-byte cases skip
        // this loop.
        for (std::size_t at = 1; at < c.bytes.size(); at++) {
            KeyDecoder decoder;
            Events events = decode(decoder, c.bytes.substr(0, at));
            append(events, decode(decoder, c.bytes.substr(at)));
            EXPECT_EQ(events, c.events) << c.what << ", split after byte " << at;
        }
        // Here the state must survive every boundary in one run: "\x1b[1;2C" takes six feeds that
        // together give a single RIGHT.
        KeyDecoder decoder;
        Events events;
        for (char byte : c.bytes) append(events, decode(decoder, std::string(1, byte)));
        EXPECT_EQ(events, c.events) << c.what << ", a byte at a time";
    }
}

// What the terminal says of itself is noted, and is no key.
TEST(TermKeys, Replies) {
    // In the first four rows the replies start with Esc [ ? and the final letter picks the flag: u
    // for keyboardFlags, c for deviceAttributes. A value of 0 still counts as a reply. The last
    // row holds near misses, with >, = or no mark, or with ? but ending in A, and must set neither
    // flag.
    const struct {
        std::string bytes;
        bool keyboardFlags, deviceAttributes;
    } cases[] = {
        {"\x1b[?1u\x1b[?62;22c", true, true},
        {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;29c", false, true},
        {"\x1b[?1;2c", false, true},
        {"\x1b[?0u", true, false},
        {"\x1b[>0;95;0c\x1b[1;2c\x1b[=u\x1b[?1;2A", false, false},
    };
    for (const auto &c : cases) {
        // A cut at 0 feeds an empty string first, which must neither give an event nor disturb
        // what follows.
        for (std::size_t at = 0; at < c.bytes.size(); at++) {
            KeyDecoder decoder;
            Events events = decode(decoder, c.bytes.substr(0, at));
            append(events, decode(decoder, c.bytes.substr(at)));
            // Taken once, after both parts, so a reply cut between the feeds must be noted when
            // its last byte arrives.
            KeyDecoder::Replies replies = decoder.takeReplies();
            // The leading Esc is left out of the message, as a terminal would take it for the
            // start of a sequence.
            EXPECT_TRUE(events.empty()) << c.bytes.substr(1) << ", split after byte " << at;
            EXPECT_EQ(replies.keyboardFlags, c.keyboardFlags) << c.bytes.substr(1);
            EXPECT_EQ(replies.deviceAttributes, c.deviceAttributes) << c.bytes.substr(1);
            // Taking the replies must also clear them, or a caller would see the same answer
            // twice.
            KeyDecoder::Replies again = decoder.takeReplies();
            EXPECT_FALSE(again.keyboardFlags || again.deviceAttributes) << "taken twice";
        }
    }
}

// Where input begins a sequence and stops, each x goes to the sequence until it ends or grows
// too long: A comes within the bound. After a pause the sequence is dropped at once.
TEST(TermKeys, NoInputLeavesTheDecoderDeaf) {
    const int ANY = KeyDecoder::SEQUENCE_LIMIT + 1;
    const struct {
        const char *what;
        std::string prefix;
        int most;  // x's until one gives A
    } cases[] = {
        {"Esc", "\x1b", 2},
        {"Esc Esc", "\x1b\x1b", 2},
        {"Esc and an intermediate", "\x1b(", 2},
        {"Esc [", "\x1b[", 2},
        {"Esc [ with parameters", "\x1b[1;2;" + std::string(100, '3'), 2},
        {"Esc O", "\x1bO", 2},
        {"a mouse report begun", "\x1b[M", 4},
        {"a mouse report begun, two bytes in", "\x1b[M x", 2},
        {"Esc ]", "\x1b]", ANY},
        {"Esc P", "\x1bP", ANY},
        {"Esc ^", "\x1b^", ANY},
        {"Esc _", "\x1b_", ANY},
        {"a control string of 200 bytes", "\x1b]0;" + std::string(198, 'z'), ANY - 200},
        {"a control string at the bound", "\x1bP" + std::string(KeyDecoder::SEQUENCE_LIMIT - 1, 'q'), 2},
        {"a control string ending in Esc", "\x1b]0;title\x1b", 2},
    };
    for (const auto &c : cases) {
        KeyDecoder decoder;
        decode(decoder, c.prefix);
        int typed = 0;
        Events events;
        while (events.empty() && typed < ANY + 1) {
            events = decode(decoder, "x");
            typed++;
        }
        EXPECT_EQ(events, Events{key(keypad::A)}) << c.what;
        EXPECT_LE(typed, c.most) << c.what;

        KeyDecoder paused;
        decode(paused, c.prefix);
        EXPECT_TRUE(paused.waiting()) << c.what;
        paused.timeOut();
        EXPECT_FALSE(paused.waiting()) << c.what;
        EXPECT_EQ(decode(paused, "]x"), Events{key(keypad::A)}) << c.what << ", then a pause, ] and x";
        decode(paused, c.prefix);
        paused.timeOut();
        EXPECT_EQ(decode(paused, "q"), Events{QUIT}) << c.what << ", then a pause and q";
    }

    // A sequence that comes whole is never cut short, however long its parts wait in between.
    KeyDecoder decoder;
    EXPECT_EQ(decode(decoder, "\x1b"), Events{});
    EXPECT_EQ(decode(decoder, "[A"), Events{key(keypad::UP)});
    EXPECT_FALSE(decoder.waiting());
}

// In every state a sequence that goes on without ending is dropped once the bound's bytes follow
// its introducer: a byte short of it, x ends the sequence; at it, x is A.
TEST(TermKeys, EverySequenceHasTheBound) {
    for (const char *introducer : {"\x1b[", "\x1bO", "\x1b ", "\x1b]", "\x1bP", "\x1b^", "\x1b_"}) {
        const std::string body(KeyDecoder::SEQUENCE_LIMIT, introducer[1] == ' ' ? ' ' : '1');
        EXPECT_EQ(decode(introducer + body.substr(1) + "x"), Events{}) << introducer + 1;
        EXPECT_EQ(decode(introducer + body + "x"), Events{key(keypad::A)}) << introducer + 1;
    }
}

// Makes random input readable in a failure message: bytes outside 0x20 to 0x7E become \xNN, so Esc
// [ A reads \x1b[A. The backslash is escaped too, so one in the output always begins an escape.
std::string printable(const std::string &bytes) {
    std::string out;
    // Unsigned, because a negative char would widen to int and print as ffffffff, cut short by the
    // buffer.
    for (unsigned char c : bytes) {
        // Four characters and the terminating NUL.
        char hex[5];
        snprintf(hex, sizeof hex, "\\x%02x", c);
        out += c >= 0x20 && c < 0x7F && c != '\\' ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return out;
}

// Random input made of the pieces sequences are made of: read whole or split anywhere it gives
// the same keys and replies, and from wherever it leaves the decoder, x gives A within the bound,
// and at once after a pause.
TEST(TermKeys, RandomInputRecovers) {
    const std::string pieces[] = {"\x1b", "[", "]", "P", "^", "_", "O", "M", "?", "<", ">", "(", " ", "1", "57414",
                                  ";", ":", "u", "c", "A", "~", "\x07", "\\", "\x1b[", "\x1b]", "\x1bP", "\x1b[?",
                                  "\x1b[<", "\x1b[M", "x", "q", "\r", "\x03", "\x1a", "\x7f", "\x80", "\xff",
                                  std::string(KeyDecoder::SEQUENCE_LIMIT / 3, 'k')};
    std::mt19937 random(18);
    for (int run = 0; run < 20000; run++) {
        std::string input;
        for (int n = random() % 24; n > 0; n--) input += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        if (random() % 4 == 0) input += static_cast<char>(random() % 256);

        KeyDecoder whole;
        Events expected = decode(whole, input);
        KeyDecoder::Replies replies = whole.takeReplies();
        KeyDecoder split;
        Events events;
        for (std::size_t at = 0; at < input.size();) {
            std::size_t n = 1 + random() % 8;
            append(events, decode(split, input.substr(at, n)));
            at += n;
        }
        KeyDecoder::Replies splitReplies = split.takeReplies();
        ASSERT_EQ(events, expected) << printable(input);
        ASSERT_EQ(splitReplies.keyboardFlags, replies.keyboardFlags) << printable(input);
        ASSERT_EQ(splitReplies.deviceAttributes, replies.deviceAttributes) << printable(input);

        KeyDecoder paused = whole;
        paused.timeOut();
        ASSERT_EQ(decode(paused, "x"), Events{key(keypad::A)}) << printable(input) << ", then a pause and x";
        int typed = 0;
        for (events.clear(); events.empty() && typed <= KeyDecoder::SEQUENCE_LIMIT + 1; typed++) {
            events = decode(whole, "x");
        }
        ASSERT_EQ(events, Events{key(keypad::A)}) << printable(input) << ", then x's";
    }
}

// The keys each line of the controls table names press the buttons it names.
TEST(TermKeys, ControlsTableMatchesTheDecoder) {
    for (const controls::Control &control : controls::TABLE) {
        Events events = decode(control.typed.bytes);
        ASSERT_FALSE(events.empty()) << control.keys;
        uint16_t pressed = 0;
        for (const KeyEvent &event : events) {
            EXPECT_EQ(event.kind, control.typed.kind) << control.keys;
            EXPECT_EQ(__builtin_popcount(event.buttons), control.typed.kind == controls::BUTTONS ? 1 : 0) << control.keys;
            pressed |= event.buttons;
        }
        EXPECT_EQ(pressed, control.typed.pad) << control.keys;
    }
}
