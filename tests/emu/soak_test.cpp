// A long soak of random keys on the cartridge in the emulator core, and how deep the stack went.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <random>

#include "emu.h"
#include "expected_screens.h"

namespace {

// A different word at every address, so that no ordinary value written there matches it.
uint32_t pattern(uint32_t addr) { return (addr * 0x9E3779B1u) ^ 0xA5C35A3Cu; }

enum class Seen { Title, Help, Main, Reset, Menu, Picker, Other };

Seen classify(const Screen &s) {
    if (s[18] == "      Press Start") return Seen::Title;
    if (s[14] == "Press Start") return Seen::Help;
    if (s[6] == "press A button when done") return Seen::Picker;
    if (s[4].size() > 4 && s[4].substr(4) == "start at NT") return Seen::Menu;
    if (s[19] == "by:Brannoch") return s[8] == "Reset game?" ? Seen::Reset : Seen::Main;
    return Seen::Other;
}

// Random key masks: mostly short touches and gaps, some chords and all-key mashes, some long holds.
class Masher {
public:
    explicit Masher(uint32_t seed) : rng_(seed) {}
    uint16_t keys() {
        int kind = below(100);
        if (kind < 35) return 0;
        if (kind < 80) return uint16_t(1 << below(10));
        if (kind < 95) return uint16_t(1 << below(10) | 1 << below(10));
        return uint16_t(rng_() & keypad::ALL_RELEASED);
    }
    int frames() {
        int kind = below(100);
        if (kind < 70) return 1 + below(6);
        if (kind < 92) return 7 + below(34);
        return 60 + below(540);
    }

private:
    int below(int n) { return int(rng_() % uint32_t(n)); }
    std::mt19937 rng_;
};

TEST(CartridgeSoak, HundredThousandFramesOfRandomKeys) {
    const long FRAMES = 100000;
    Cartridge cart;  // powered on, stopped at the cartridge's first instruction
    ASSERT_EQ(cart.pc(), Cartridge::ROM_START);
    for (uint32_t at = hw::IWRAM.base; at < hw::IWRAM.end(); at += 4) cart.write32(at, pattern(at));
    cart.waitIdle();

    Masher masher(0x50A4u);
    std::map<Seen, long> seen;
    std::clock_t start = std::clock();
    const uint64_t startCycles = cart.cycles();
    for (long done = 0; done < FRAMES;) {
        int frames = int(std::min<long>(masher.frames(), FRAMES - done));
        cart.hold(masher.keys(), frames);
        done += frames;
        seen[classify(cart.screen())]++;
    }
    cart.release();
    const double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
    // A frame ends with the instruction that crosses its boundary, so the count may fall a few cycles short.
    EXPECT_GE(cart.cycles() - startCycles, uint64_t(FRAMES - 1) * Cartridge::FRAME_CYCLES);

    // The deepest point: the lowest byte of the stack area whose pattern has gone.
    const uint32_t top = cart.symbol("__sp_usr");
    uint32_t deepest = top;
    for (uint32_t at = hw::IWRAM.base; at < top && deepest == top; at += 4) {
        uint32_t want = pattern(at), got = cart.read32(at);
        for (uint32_t b = 0; b < 4 && deepest == top; b++)
            if ((want >> 8 * b & 0xFF) != (got >> 8 * b & 0xFF)) deepest = at + b;
    }
    const uint32_t depth = top - deepest;
    char where[96];
    std::snprintf(where, sizeof where, "stack: deepest point 0x%08X, %u bytes below 0x%08X", deepest, depth, top);
    std::printf("%s; %ld frames in %.1f s CPU; samples on the title %ld, help %ld, main %ld, reset %ld, menu %ld, "
                "picker %ld, mid-drawing %ld\n",
                where, FRAMES, cpu, seen[Seen::Title], seen[Seen::Help], seen[Seen::Main], seen[Seen::Reset],
                seen[Seen::Menu], seen[Seen::Picker], seen[Seen::Other]);
    RecordProperty("stack_deepest", where);
    RecordProperty("stack_depth_bytes", int(depth));
    RecordProperty("cpu_ms", int(cpu * 1000));

    EXPECT_GT(depth, 0u) << "the stack was never used: the pattern was not in place";
    EXPECT_LT(depth, 2048u) << where << ": a runaway stack, or code or data placed in internal work RAM";
    for (uint32_t at = top; at < hw::IWRAM.end(); at += 4)
        EXPECT_EQ(cart.read32(at), pattern(at)) << "the IRQ stack or the unused top of internal work RAM, at 0x"
                                                << std::hex << at;
    for (Seen s : {Seen::Main, Seen::Reset, Seen::Menu, Seen::Picker}) EXPECT_GT(seen[s], 0) << int(s);

    EXPECT_GE(cart.pc(), Cartridge::ROM_START);
    EXPECT_LT(cart.pc(), cart.romEnd()) << "still running the game from cartridge ROM";
    EXPECT_EQ(cart.errors(), std::vector<std::string>{});

    // Still answering keys: back to the main screen from wherever the soak left it, then a reset.
    cart.waitIdle();
    for (int i = 0; i < 8 && classify(cart.screen()) != Seen::Main; i++) {
        switch (classify(cart.screen())) {
        case Seen::Title:
        case Seen::Help: cart.press(keypad::START); break;
        case Seen::Reset: cart.press(keypad::B); break;
        case Seen::Menu:
        case Seen::Picker: cart.press(keypad::A); break;
        default: FAIL() << "an unknown screen\n" << cart.screen().dump();
        }
    }
    ASSERT_EQ(classify(cart.screen()), Seen::Main) << cart.screen().dump();
    cart.press(keypad::R);  // waited out if a chord let go at once left the main loop waiting for a key
    cart.press(keypad::START);
    Screen dialog = cart.screen();
    for (const auto &[row, text] : resetQuestion) EXPECT_EQ(dialog[row], text) << dialog.dump();
    cart.press(keypad::A);
    EXPECT_TRUE(screenIs(cart.screen(), mainScreen(1, "Acts", 1, 0, 0)));
}

}  // namespace
