// Asks the terminfo library, whose header's many names stay in this file.
#include "terminfo.h"

#include <term.h>
#include <unistd.h>

namespace terminfo {
namespace {

// A name without an entry here is taken as an ANSI terminal with the common private modes.
const struct {
    const char *name, *value;
} ANSI[] = {
    {"cup", "\x1b[%i%p1%d;%p2%dH"}, {"clear", "\x1b[H\x1b[2J"}, {"sgr0", "\x1b[m"},     {"smcup", "\x1b[?1049h"},
    {"rmcup", "\x1b[?1049l"},        {"civis", "\x1b[?25l"},     {"cnorm", "\x1b[?25h"}, {"setaf", "\x1b[3%p1%dm"},
    {"setab", "\x1b[4%p1%dm"},
};
constexpr int ANSI_COLOURS = 8;
constexpr int WHITE = 7, BRIGHT_WHITE = 15, BLACK = 0;

bool present(const char *s) { return s != nullptr && s != reinterpret_cast<char *>(-1) && *s != 0; }

std::string *collecting;
int collect(int c) {
    *collecting += static_cast<char>(c);
    return c;
}

// The bytes tputs writes for `capability`, padding included.
std::string put(const char *capability) {
    std::string out;
    if (!present(capability)) return out;
    collecting = &out;
    tputs(capability, 1, collect);
    collecting = nullptr;
    return out;
}

}  // namespace

Found load(const char *name, Sequences &out) {
    int found = 0;
    const bool entry = setupterm(name, STDOUT_FILENO, &found) == 0;
    // found 1 without an entry: one of a hardcopy terminal; 0: none here (or a generic one).
    if (!entry && found == 1) return Found::NO_CURSOR_ADDRESSING;
    // tputs and tiparm then work on a generic terminal's, which has no padding.
    if (!entry) setupterm("dumb", STDOUT_FILENO, &found);
    auto capability = [&](const char *cap) -> const char * {
        if (entry) return tigetstr(cap);
        for (const auto &c : ANSI)
            if (std::string(c.name) == cap) return c.value;
        return nullptr;
    };
    const char *cup = capability("cup");
    if (!present(cup)) return Found::NO_CURSOR_ADDRESSING;
    out.cup = cup;
    out.ansi = out.cup.rfind("\x1b[", 0) == 0;
    const std::string sgr0 = put(capability("sgr0"));
    std::string clear = put(capability("clear"));
    if (clear.empty()) {
        const char *home = capability("home");
        clear = put(present(home) ? home : tiparm(cup, 0, 0)) + put(capability("ed"));
    }
    const std::string smcup = put(capability("smcup")), rmcup = put(capability("rmcup"));
    // Without an alternate screen the screen is cleared on the way in and out.
    out.enter = smcup + put(capability("civis")) + sgr0 + clear;
    out.leave = sgr0 + put(capability("cnorm")) + (rmcup.empty() ? clear : rmcup);
    out.clear = sgr0 + clear;
    out.plain = sgr0;
    const int colours = entry ? tigetnum("colors") : ANSI_COLOURS;
    const char *setaf = capability("setaf"), *setab = capability("setab");
    if (colours >= 8 && present(setaf) && present(setab)) {
        out.colour = put(tiparm(setaf, colours >= 16 ? BRIGHT_WHITE : WHITE)) + put(tiparm(setab, BLACK));
    }
    return entry ? Found::CURSOR_ADDRESSING : Found::NO_ENTRY;
}

std::string moveTo(const Sequences &sequences, int row, int column) {
    return put(tiparm(sequences.cup.c_str(), row, column));
}

}  // namespace terminfo
