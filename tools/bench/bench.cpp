// make bench: the cartridge's cycle figures in the emulator core, the image size and the PC
// board's presses per second, each against its goal.
//
//   tolvane-bench [--profile] [IMAGE]      IMAGE: a .gba with its .elf beside it (default: this build's)
//
// The cycle figures come from the core's cycle counter, stepping one instruction at a time, so
// they are the same on every run. Each measured stretch ends just before the instruction that
// next reads the key input register, as the core's read watchpoint finds it.
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "emu.h"
#include "keyread.h"
#include "keyscript.h"
#include "resume.h"
#include "start.h"

namespace {

constexpr uint64_t FRAME = Cartridge::FRAME_CYCLES;
constexpr uint64_t VBLANK = hw::VBLANK_CYCLES;
constexpr uint64_t IMAGE_GOAL = 16 * 1024;

bool profiling = false;
int misses = 0;

std::string thousands(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

void report(const std::string &what, uint64_t value, const char *unit, uint64_t goal, const char *goalName,
            const Profile *profile = nullptr) {
    const bool met = value <= goal;
    misses += !met;
    std::printf("  %-56s %11s %-6s  goal %9s %-22s %s\n", what.c_str(), thousands(value).c_str(), unit,
                thousands(goal).c_str(), ("(" + std::string(goalName) + ")").c_str(),
                met ? "met" : ("MISSED by " + thousands(value - goal)).c_str());
    if (profiling && profile) std::fputs(profile->top(8).c_str(), stdout);
}


void expectSame(const Screen &at, const Screen &settled, const std::string &what) {
    if (at.rows != settled.rows)
        throw std::runtime_error(what + ": the screen was not complete at the end point\nthen:\n" + at.dump() +
                                 "settled:\n" + settled.dump());
}

// Power-on (the cartridge's first instruction) until the first key read after the title is drawn.
void titleFigure(Cartridge &cart, Probe &probe) {
    Profile profile;
    probe.record(&profile);
    const uint64_t start = cart.cycles();
    const auto read = probe.nextRead();
    if (!read) throw std::runtime_error("the game never read the keys after power-on");
    const uint64_t cycles = read->at - start;
    probe.record(nullptr);
    const Screen at = cart.screen();
    cart.waitIdle();
    expectSame(at, cart.screen(), "title");
    report("power-on to the complete title screen", cycles, "cycles", FRAME, "one frame", &profile);
}

// From the key read that sees A to the first key read of the next pass (verdict and main screen drawn).
void answerFigure(Cartridge &cart, Probe &probe, const std::string &what, const std::string &verdict) {
    Profile profile;
    cart.setKeys(keypad::A);
    const uint64_t start = probe.untilRead(keypad::holding(keypad::A));
    probe.record(&profile);
    const auto read = probe.nextRead();
    if (!read) throw std::runtime_error(what + ": no key read after A");
    const uint64_t cycles = read->at - start;
    probe.record(nullptr);
    const Screen at = cart.screen();
    cart.release();
    cart.waitIdle();
    expectSame(at, cart.screen(), what);
    bool shown = false;
    for (const std::string &row : at.rows) shown |= row.compare(0, verdict.size(), verdict) == 0;
    if (!shown) throw std::runtime_error(what + ": no \"" + verdict + "\" on the screen\n" + at.dump());
    report("A to the redraw: " + what, cycles, "cycles", VBLANK, "one vertical blank", &profile);
}

// From the key read that sees the key released to the first key read of the next pass.
void releaseFigure(Cartridge &cart, Probe &probe, uint16_t key, const char *keyName, const std::string &name) {
    Profile profile;
    cart.setKeys(key);
    probe.untilRead(keypad::holding(key));             // GetKey takes the key
    probe.untilRead(keypad::holding(key));             // WaitPadup sees it held
    cart.release();
    const uint64_t start = probe.untilRead(keypad::ALL_RELEASED);
    probe.record(&profile);
    const auto read = probe.nextRead();
    if (!read) throw std::runtime_error("no key read after the release");
    const uint64_t cycles = read->at - start;
    probe.record(nullptr);
    const Screen at = cart.screen();
    if (at[5] != name) throw std::runtime_error(std::string(keyName) + ": row 5 reads \"" + at[5] + "\"\n" + at.dump());
    if (cart.global("loop") != 10000) throw std::runtime_error("the debounce count ended at " +
                                                               std::to_string(cart.global("loop")));
    cart.waitIdle();
    expectSame(at, cart.screen(), keyName);
    report(std::string(keyName) + " released to the new name (\"" + name + "\")", cycles, "cycles", 2 * FRAME,
           "2 frames", &profile);
}

// Select, the menu's cursor moved down to "goto a book", then the picker down to position 66.
void pickLastPosition(Cartridge &cart, int menuDowns, int pickerDowns) {
    cart.press(keypad::SELECT);
    for (int i = 0; i < menuDowns; i++) cart.press(keypad::DOWN);
    cart.press(keypad::A);
    for (int i = 0; i < pickerDowns; i++) cart.press(keypad::DOWN);
    cart.press(keypad::A);
    if (cart.global("current_bk_no") != 65) throw std::runtime_error("the picker did not reach position 66");
}

void cartridgeFigures(const std::string &image) {
    Cartridge cart(image);
    Routines routines(cart.elf());
    Probe probe(cart, routines);
    std::printf("Cartridge %s in the emulator core (cycles; one frame is %s):\n", image.c_str(),
                thousands(FRAME).c_str());

    titleFigure(cart, probe);
    cart.press(keypad::START);
    cart.press(keypad::START);

    releaseFigure(cart, probe, keypad::UP, "Up", "Amos");
    cart.press(keypad::DOWN);

    // Position 1 (Genesis) with "Acts" selected: two wrong answers, then the third reveals.
    answerFigure(cart, probe, "wrong answer", "Sorry, try again...");
    cart.press(keypad::A);
    answerFigure(cart, probe, "third wrong, answer shown", "Nope! Answer was...");
    // Position 2 (Exodus): index 8 of the choice list.
    cart.press(keypad::RIGHT);
    answerFigure(cart, probe, "right answer", "Correct!!....");
    // The picker to position 66 (from 3, down past 1); "Exodus" is still selected.
    pickLastPosition(cart, 2, 3);
    cart.press(keypad::A);
    cart.press(keypad::A);
    answerFigure(cart, probe, "last position, third wrong, game over", "Nope! Answer was...");
    // A new game, the picker again (the menu remembers its line), and "Revelation", index 59.
    cart.press(keypad::START);
    cart.press(keypad::A);
    pickLastPosition(cart, 0, 1);
    for (int i = 0; i < 7; i++) cart.press(keypad::RIGHT);
    for (int i = 0; i < 3; i++) cart.press(keypad::UP);
    answerFigure(cart, probe, "last right answer, game over", "Game Over!");
    answerFigure(cart, probe, "A when the game is over", "Game Over!");

    std::ifstream in(image, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + image);
    report("image size", static_cast<uint64_t>(in.tellg()), "bytes", IMAGE_GOAL, "16 KiB");
    if (!cart.errors().empty()) std::printf("  the core logged: %s\n", cart.errors().front().c_str());
}

// Scripted play on the simulated board, timed in CPU time (std::clock).
void boardFigure() {
    static const uint16_t cycle[] = {keypad::UP,    keypad::RIGHT, keypad::A, keypad::B,     keypad::DOWN, keypad::LEFT,
                                     keypad::A,     keypad::START, keypad::B, keypad::A,     keypad::B,    keypad::R,
                                     keypad::START, keypad::A,     keypad::L, keypad::RIGHT, keypad::A,    keypad::UP};
    constexpr long PRESSES = 100000;
    KeyScript script;
    script.press(keypad::START).press(keypad::START);
    for (long i = 0; i < PRESSES; i++) script.press(cycle[i % (sizeof cycle / sizeof cycle[0])]);
    const std::clock_t start = std::clock();
    board::runGame(script);
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    const long total = PRESSES + 2;
    std::printf("PC board (CPU time by std::clock):\n");
    std::printf("  %-56s %11s %-6s  %.2f s of CPU; 1,000,000 presses take %.1f s (no goal set)\n",
                "scripted play", thousands(static_cast<uint64_t>(total / seconds)).c_str(), "/s", seconds,
                1e6 * seconds / double(total));
}

}  // namespace

int main(int argc, char **argv) {
    std::string image = Cartridge::defaultImage();
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--profile")
            profiling = true;
        else if (!arg.empty() && arg[0] != '-')
            image = arg;
        else {
            std::fprintf(stderr, "usage: %s [--profile] [IMAGE]\n", argv[0]);
            return 2;
        }
    }
    try {
        cartridgeFigures(image);
        boardFigure();
        misses += resumeFigures();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
    if (misses) std::printf("%d figure%s miss%s the goal.\n", misses, misses == 1 ? "" : "s", misses == 1 ? "es" : "");
    return 0;
}
