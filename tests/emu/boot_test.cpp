// The cartridge booting in the emulator core: the start-up, the title screen, the keypad.
#include <gtest/gtest.h>

#include "emu.h"

namespace {

// Power-on seeds: StateWhenMainBegins runs once with each of the three, and other tests take one
// by index, so that a pass does not hang on RAM that happens to start out as zero.
constexpr uint32_t GARBAGE_SEEDS[] = {0x1234567u, 0xDEADBEEFu, 0x0BADF00Du};

}  // namespace

TEST(CartridgeBoot, HeaderBranchesReachStartVector) {
    Cartridge cart;
    ASSERT_EQ(cart.pc(), Cartridge::ROM_START);
    EXPECT_FALSE(cart.thumb());
    // An ARM branch counts words from two instructions ahead. The word at 0x00, 0xEA00002E, leads
    // to 0x00 + 8 + 4 * 0x2E = 0xC0; the one there, 0xEA000006, leads to 0xC0 + 8 + 4 * 6 = 0xE0.
    cart.step();
    EXPECT_EQ(cart.pc(), Cartridge::ROM_START + 0xC0);
    cart.step();
    EXPECT_EQ(cart.pc(), cart.symbol("start_vector"));
}

TEST(CartridgeBoot, StateWhenMainBegins) {
    for (uint32_t seed : GARBAGE_SEEDS) {
        SCOPED_TRACE(seed);
        Cartridge cart;
        cart.scramble(seed);
        // Sampled after the scramble and before the first instruction, or the comparison at the
        // end of the loop would prove nothing.
        const uint32_t scoreAtPowerOn = cart.read32(cart.symbol("score"));
        ASSERT_TRUE(cart.stepTo("Main", 1000000));

        // The low five bits of CPSR are the mode; 0x80 and 0x40 are the bits that mask IRQ and
        // FIQ. System mode shares its stack pointer with User mode, while IRQ mode has a banked
        // one, hence the separate irqSp().
        EXPECT_EQ(cart.cpsr() & 0x1F, 0x1Fu) << "System mode";
        EXPECT_TRUE(cart.thumb());
        EXPECT_EQ(cart.cpsr() & 0xC0, 0u) << "IRQ and FIQ unmasked";
        EXPECT_EQ(cart.reg(13), 0x03007F00u);
        EXPECT_EQ(cart.irqSp(), 0x03007FA0u);

        const uint32_t ram = cart.symbol("__ram_data_start"), rom = cart.symbol("__rom_data_start");
        const uint32_t size = cart.symbol("__ram_data_end") - ram;
        for (uint32_t at = 0; at < size; at += 4)
            ASSERT_EQ(cart.read32(ram + at), cart.read32(rom + at)) << "data word at +" << at;
        // The tables hold pointers, so each check reads the entry first and then the string it
        // points to. Entry 65, at byte 260, is the last of 66.
        EXPECT_EQ(cart.readString(cart.read32(cart.symbol("bible"))), "Genesis");
        EXPECT_EQ(cart.readString(cart.read32(cart.symbol("bible_hint") + 65 * 4)), "R");

        // The constructor has run before Main. 0x0400 is mode 0 with background 2 on; 0xA880 holds
        // 256 colours (0x80), screen block 8 (0x0800) and size 2, 32 x 64 cells (0x8000); 0x2000
        // matters to rotated backgrounds only.
        EXPECT_EQ(cart.read32(cart.symbol("ptd")), cart.symbol("td"));
        EXPECT_EQ(cart.read16(hw::DISPCNT.address), 0x0400);
        EXPECT_EQ(cart.read16(hw::BG2CNT.address), 0xA880);
        EXPECT_EQ(cart.vofs(), 0);
        Screen s = cart.screen();
        for (int row = 0; row < Screen::ROWS; row++) EXPECT_EQ(s[row], "") << s.dump();

        EXPECT_EQ(cart.read32(cart.symbol("score")), scoreAtPowerOn) << "uninitialised data left as found";
    }
}

// Start-up code patched to see no initialised data and no constructor: nothing is copied or called.
TEST(CartridgeBoot, EmptyDataAndConstructorListGoStraightToMain) {
    Cartridge cart;
    cart.scramble(GARBAGE_SEEDS[0]);
    // Each patch makes the end of a range equal its start, so the copy and the constructor loop
    // must test before their first pass. A loop that tests afterwards would change a word or call
    // an entry.
    cart.write32(cart.symbol("lit_ram_data_end"), cart.symbol("__ram_data_start"));
    cart.write32(cart.symbol("lit_ctor_end"), cart.symbol("__CTOR_LIST__"));
    ASSERT_EQ(cart.read32(cart.symbol("lit_ctor_end")), cart.symbol("__CTOR_LIST__")) << "ROM not patched";

    // The symbols still give the full data range, since only the start-up's literals were patched.
    // The snapshot must follow the scramble.
    const uint32_t ram = cart.symbol("__ram_data_start");
    const uint32_t size = cart.symbol("__ram_data_end") - ram;
    std::vector<uint32_t> before;
    for (uint32_t at = 0; at < size; at += 4) before.push_back(cart.read32(ram + at));
    const uint32_t ptd = cart.read32(cart.symbol("ptd"));
    const uint16_t dispcnt = cart.read16(hw::DISPCNT.address);

    ASSERT_TRUE(cart.stepTo("Main", 100));
    for (uint32_t at = 0; at < size; at += 4) ASSERT_EQ(cart.read32(ram + at), before[at / 4]) << "+" << at;
    EXPECT_EQ(cart.read32(cart.symbol("ptd")), ptd);
    EXPECT_EQ(cart.read16(hw::DISPCNT.address), dispcnt);
}

TEST(CartridgeScreen, TitleRightAfterPowerOn) {
    Cartridge cart;
    cart.boot(GARBAGE_SEEDS[1]);
    Screen s = cart.screen();
    const std::array<std::string, Screen::ROWS> title = {
        "     Tolvane", "     for Gameboy Advance", "", "    by: Brannoch", "", "", "", "", "", "",
        "E-mail:    quiz@example.org", "Home Page: www.example.org", "", "", "", "", "", "", "      Press Start", "",
    };
    // Comparing all 20 rows also holds the blank ones to being empty, so leftovers of the
    // scrambled memory would show.
    EXPECT_EQ(s.rows, title) << s.dump();
    EXPECT_EQ(cart.vofs(), 0);
}

TEST(CartridgeScreen, KeysReachTheGame) {
    Cartridge cart;
    cart.boot(GARBAGE_SEEDS[2]);

    cart.press(keypad::START);
    Screen help = cart.screen();
    EXPECT_EQ(help[0], "     Tolvane") << help.dump();
    EXPECT_EQ(help[3], "A Btn - Check ans") << help.dump();
    EXPECT_EQ(help[10], "Select- Options") << help.dump();
    EXPECT_EQ(help[14], "Press Start") << help.dump();

    cart.press(keypad::START);
    Screen main = cart.screen();
    EXPECT_EQ(main[3], "Enter Book #: 1") << main.dump();
    EXPECT_EQ(main[5], "Acts") << main.dump();

    // Up moves from Acts, index 0, to Amos, index 1; the global confirms that the game's own index
    // moved along with the text.
    cart.press(keypad::UP);
    EXPECT_EQ(cart.screen()[5], "Amos") << cart.screen().dump();
    EXPECT_EQ(cart.global("books_guess_no"), 1);
    EXPECT_EQ(cart.errors(), std::vector<std::string>{});
}

// The start-up leaves the uninitialised data as found. The library's own objects there (the
// allocator's) must then stay unused: no path the game takes may reach them.
TEST(CartridgeScreen, LibraryUninitialisedDataStaysUntouched) {
    Cartridge cart;
    cart.scramble(GARBAGE_SEEDS[0]);
    std::vector<std::pair<std::string, uint32_t>> found;
    for (const char *name : {"__malloc_free_list", "__malloc_sbrk_start", "errno"}) {
        const auto at = cart.elf().symbol(name);
        ASSERT_TRUE(at) << name << " is not in the image: this list no longer names the library's objects";
        found.emplace_back(name, cart.read32(*at));
    }

    // The start-up runs only now, after the values were sampled. The keys then pass the title and
    // help screens, ask for a hint, give an answer, change the name and choose from the menu.
    cart.waitIdle();
    for (uint16_t key : {keypad::START, keypad::START, keypad::B, keypad::A, keypad::UP, keypad::SELECT, keypad::DOWN, keypad::A})
        cart.press(key);
    for (const auto &[name, value] : found) EXPECT_EQ(cart.read32(cart.symbol(name)), value) << name;
}
