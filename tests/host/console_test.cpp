// The text console on the simulated board, driven directly.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "board.h"
#include "expected_screens.h"
#include "game.h"
#include "hw.h"
#include "keyscript.h"
#include "start.h"
#include "view.h"

namespace {

// Drives the global text console and checks what it leaves on the simulated board: registers,
// palette, glyph tiles and a ring of 64 map rows, 20 of them on screen. Tests print through td,
// then read raw cells with board::peek16, visible rows with boardScreen() and the cursor with
// position(). The fixture powers the board on before each test, because td, ptd and the board's
// memory outlive a single test. Other groups check the font data by itself and the board's own
// rules on unmapped addresses, write-only registers and ignored writes.
class Console : public ::testing::Test {
protected:
    void SetUp() override { board::powerOn(); }

    static uint16_t cell(int ringRow, int column) { return board::peek16(hw::ringCell(ringRow, column)); }
    // Peeks because BG2VOFS is write-only: board::read16 on it would stop the program.
    static uint16_t vofs() { return board::peek16(hw::BG2VOFS.address); }
    static std::pair<int, int> position() {
        // 999 lies far outside the screen, so a coordinate that GetPosition fails to write shows
        // up in the comparison.
        unsigned short x = 999, y = 999;
        td.GetPosition(&x, &y);
        return {x, y};
    }
    // The first three fields of the console are xPos, yPos and scrollPos.
    static uint16_t field(int index) {
        // Copies the object's first six bytes, so index must be 0 to 2, and a member placed ahead
        // of these three would shift what the tests read.
        uint16_t fields[3];
        std::memcpy(fields, &td, sizeof fields);
        return fields[index];
    }
    // Prints no line feed, so nothing scrolls, but the cursor is left after the last label: set
    // the position again before printing.
    static void label(int first, int last) {
        for (int r = first; r <= last; r++) {
            td.SetPosition(0, r);
            td.Print(("row " + std::to_string(r)).c_str());
        }
    }
    static const std::string thirty;
};

// Exactly as long as a screen row (26 letters and 4 digits), so printing it from column 0 leaves
// the cursor at column 30 with the wrap still pending.
const std::string Console::thirty = "abcdefghijklmnopqrstuvwxyz0123";

TEST_F(Console, ConstructionSetsRegistersAndLeavesABlankScreen) {
    EXPECT_EQ(board::peek16(hw::DISPCNT.address), 0x0400);
    EXPECT_EQ(board::peek16(hw::BG2CNT.address), 0xA880);
    EXPECT_EQ(vofs(), 0);
    // Counted rather than expected cell by cell, so a bad screen gives one failure instead of up
    // to 600.
    int notBlank = 0;
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 30; c++) notBlank += cell(r, c) != 0x0020;
    EXPECT_EQ(notBlank, 0);
    EXPECT_EQ(cell(20, 0), 0) << "ring rows below the screen are not cleared";
    EXPECT_EQ(position(), std::make_pair(0, 0));
    EXPECT_EQ(ptd, &td);
}

TEST_F(Console, PaletteEdgeEntries) {
    // From 32 on, the entries fit a cube of six levels per channel: one step in the first channel
    // is 1 entry, in the second 6 and in the third 36, so the last is 32 + 5 + 30 + 180 = 247,
    // white.
    const std::pair<int, uint16_t> entries[] = {
        {0, 0x0000}, {31, 0x7FFF}, {32, 0x0000}, {33, 6}, {38, 6 << 5}, {68, 6 << 10}, {247, 0x7FFF},
    };
    for (const auto &e : entries) EXPECT_EQ(board::peek16(hw::paletteEntry(e.first)), e.second) << "entry " << e.first;
}

TEST_F(Console, SetUpLeavesUnusedPaletteEntriesAndTilesAlone) {
    const uint16_t mark = 0xBEEF;
    const uint32_t beforeGlyphs = hw::glyphTile(hw::FIRST_GLYPH), afterGlyphs = hw::glyphTile(hw::LAST_GLYPH + 1);
    // The marks go down before the console is built again; one that is gone afterwards betrays a
    // stray write just outside the ranges the set-up fills.
    for (int n = 248; n < 256; n++) board::write16(hw::paletteEntry(n), mark);
    for (uint32_t addr = hw::glyphTile(0); addr < beforeGlyphs; addr += 2) board::write16(addr, mark);
    for (uint32_t addr = afterGlyphs; addr < hw::glyphTile(hw::LAST_GLYPH + 2); addr += 2) board::write16(addr, mark);
    // Runs the constructor again on td's own storage, so ptd and the tests keep using the same
    // object.
    new (&td) CTextDisp;

    int touched = 0;
    for (int n = 248; n < 256; n++) touched += board::peek16(hw::paletteEntry(n)) != mark;
    for (uint32_t addr = hw::glyphTile(0); addr < beforeGlyphs; addr += 2) touched += board::peek16(addr) != mark;
    for (uint32_t addr = afterGlyphs; addr < hw::glyphTile(hw::LAST_GLYPH + 2); addr += 2) touched += board::peek16(addr) != mark;
    EXPECT_EQ(touched, 0);
}

// Row r of glyph tile `code` as a font byte (bit 7 leftmost); pixels must be 0 or 31.
std::string tileRows(int code) {
    std::string out;
    char hex[4];
    for (int r = 0; r < 8; r++) {
        unsigned bits = 0;
        for (int w = 0; w < 4; w++) {
            // A tile row is 8 bytes, one per pixel, read as four 16-bit words with the left pixel
            // of each pair in the low byte.
            uint16_t word = board::peek16(hw::glyphTile(code) + 8 * r + 2 * w);
            for (int half = 0; half < 2; half++) {
                unsigned pixel = (word >> (8 * half)) & 0xFF;
                // Returning a message instead of rows makes the caller's comparison fail and print
                // the odd value.
                if (pixel != 0 && pixel != 31) return "pixel value " + std::to_string(pixel);
                // Word w holds pixels 2w and 2w + 1. For the top row of A only word 1 is set,
                // giving 0x20 | 0x10 = 0x30.
                if (pixel == 31) bits |= 0x80 >> (2 * w + half);
            }
        }
        std::snprintf(hex, sizeof hex, "%02X", bits);
        out += (r ? " " : "") + std::string(hex);
    }
    return out;
}

TEST_F(Console, GlyphTilesShowTheTellingRows) {
    const std::pair<int, const char *> glyphs[] = {
        {32, "00 00 00 00 00 00 00 00"}, {48, "78 CC DC FC EC CC 78 00"}, {65, "30 78 CC CC FC CC CC 00"},
        {103, "00 00 76 CC CC 7C 0C F8"}, {124, "18 18 18 00 18 18 18 00"}, {24, "18 3C 7E 18 18 18 18 00"},
        {127, "10 38 6C C6 C6 C6 FE 00"},
    };
    for (const auto &g : glyphs) EXPECT_EQ(tileRows(g.first), g.second) << "code " << g.first;

    // Left pixel in the low byte: row 0 of A has pixels 2 and 3 set.
    for (int w = 0; w < 4; w++)
        EXPECT_EQ(board::peek16(hw::glyphTile('A') + 2 * w), w == 1 ? 0x1F1F : 0) << "word " << w;
}

// The console draws a glyph for 21 to 127; the screen reader shows only printable ASCII.
TEST_F(Console, ScreenReaderShowsGlyphsOutsidePrintableAsciiAsQuestionMarks) {
    td.Print(" ~\x7F\x15\x1F!");
    EXPECT_EQ(cell(0, 2), 0x7F) << "the console draws 127's glyph";
    EXPECT_EQ(boardScreen()[0], " ~???" "!");
}

TEST(Font, PrintableGlyphsKeepNeighboursApart) {
    for (int c = hw::FIRST_GLYPH; c <= int{hw::LAST_GLYPH}; c++) {
        // The font holds 8 bytes per glyph, one per row, starting at FIRST_GLYPH; bit 0 is the
        // rightmost pixel.
        const unsigned char *glyph = fontData + (c - hw::FIRST_GLYPH) * 8;
        unsigned right = 0, any = 0;
        for (int r = 0; r < 8; r++) {
            right |= glyph[r] & 1;
            any |= glyph[r];
        }
        // Space must be the one glyph without ink; a blank one elsewhere would print as a gap.
        EXPECT_EQ(any != 0, c != 32) << "code " << c;
        if (c < 32 || c > 126) continue;
        // An empty right column is what separates a glyph from the next cell's, so only these two
        // characters may touch their neighbour.
        EXPECT_EQ(right != 0, c == '*' || c == '_') << "right column of '" << char(c) << "'";
        EXPECT_EQ(glyph[7] != 0, std::strchr("gjpqy,;_", c) != nullptr) << "bottom row of '" << char(c) << "'";
    }
}

// Labelled rows, then texts printed one after the other from a position: the rows named must
// read as given, and the cursor ends where given.
TEST_F(Console, PrintFromAPosition) {
    // A wrap waits for the next byte: after a full row, a line feed first wraps to row 1 and then
    // moves to row 2, leaving both blank. Column 40 shows the map is 32 cells wide: 40 - 32 = 8,
    // so the # lands on row 1 three cells after its five-letter label.
    const struct {
        const char *name;
        int labelFirst, labelLast, column, row;
        std::vector<std::string> texts;
        Rows rows;
        std::pair<int, int> end;
    } cases[] = {
        {"a full row leaves the cursor past its end", 1, 2, 0, 0, {thirty}, {{0, thirty}, {1, "row 1"}}, {30, 0}},
        {"an empty text does not wrap", 1, 2, 0, 0, {thirty, ""}, {{0, thirty}, {1, "row 1"}}, {30, 0}},
        {"the byte after a full row wraps", 1, 2, 0, 0, {thirty, "", "#"}, {{0, thirty}, {1, "#"}}, {1, 1}},
        {"a full row, then a line feed, leaves a blank row between", 1, 3, 0, 0, {thirty + "\n"},
         {{1, ""}, {2, ""}, {3, "row 3"}}, {0, 2}},
        {"print draws only its cells; a line feed blanks the row it reaches", 3, 5, 0, 3, {"ab\ncd"},
         {{3, "abw 3"}, {4, "cd"}, {5, "row 5"}}, {2, 4}},
        {"a column past the row's end never wraps: it writes on along the map", 1, 2, 40, 0, {"#"},
         {{0, ""}, {1, "row 1   #"}, {2, "row 2"}}, {41, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        board::powerOn();
        // Labels go down first so that leftovers tell which cells a print touched: "ab" over "row
        // 3" must leave "abw 3".
        label(c.labelFirst, c.labelLast);
        td.SetPosition(c.column, c.row);
        for (const std::string &text : c.texts) td.Print(text.c_str());
        const Screen s = boardScreen();
        for (const auto &row : c.rows) EXPECT_EQ(s[row.first], row.second) << "row " << row.first;
        EXPECT_EQ(position(), c.end);
    }
}

TEST_F(Console, SkippedAndDrawnBytes) {
    const struct {
        unsigned char byte;
        bool drawn;
    } cases[] = {{1, false}, {9, false}, {13, false}, {20, false}, {21, true},
                 {127, true}, {128, false}, {200, false}, {255, false}};
    for (const auto &c : cases) {
        td.Clear();
        // The trailing c shows whether the byte took a cell: the cursor ends at 4 if it was drawn
        // and at 3 if it was skipped.
        const char text[] = {'a', 'b', static_cast<char>(c.byte), 'c', 0};
        td.Print(text);
        if (c.drawn) {
            EXPECT_EQ(cell(0, 2), c.byte) << "byte " << int(c.byte);
            EXPECT_EQ(position(), std::make_pair(4, 0)) << "byte " << int(c.byte);
        } else {
            EXPECT_EQ(boardScreen()[0], "abc") << "byte " << int(c.byte);
            EXPECT_EQ(position(), std::make_pair(3, 0)) << "byte " << int(c.byte);
        }
    }

    td.Clear();
    label(1, 1);
    td.SetPosition(0, 0);
    td.Print("x\r\ny");
    EXPECT_EQ(boardScreen()[1], "y") << "carriage return then line feed acts as a line feed";

    td.Clear();
    label(1, 1);
    td.SetPosition(0, 0);
    // The wrap happens before the byte is judged, so even a tab, which draws nothing, moves to row
    // 1 and blanks its label.
    td.Print((thirty + "\t").c_str());
    EXPECT_EQ(position(), std::make_pair(0, 1)) << "a skipped byte at column 30 still wraps";
    EXPECT_EQ(boardScreen()[1], "");
}

TEST_F(Console, LineFeedFromTheBottomRowScrollsOneRow) {
    label(0, 19);
    // Row 20 is just below the screen and becomes the bottom row after one scroll, so this text
    // would appear there if the line feed did not blank the row it reaches.
    td.SetPosition(0, 20);
    td.Print("stale");
    td.SetPosition(0, 25);
    td.Print("\n");
    EXPECT_EQ(vofs(), 0) << "a line feed below the screen does not scroll";

    td.SetPosition(0, 19);
    td.Print("\n");
    EXPECT_EQ(vofs(), 8);
    EXPECT_EQ(position(), std::make_pair(0, 19));
    Screen s = boardScreen();
    for (int r = 0; r < 19; r++) EXPECT_EQ(s[r], "row " + std::to_string(r + 1));
    EXPECT_EQ(s[19], "");
}

TEST_F(Console, ScrollingFoldsAfter64Rows) {
    td.SetPosition(0, 19);
    for (int n = 1; n <= 64; n++) {
        td.Print("\n");
        // 63 rows of 8 pixels make 504, the largest offset; the next line feed must fold to 0, not
        // reach 512.
        if (n == 63) {
            EXPECT_EQ(vofs(), 504);
        }
    }
    EXPECT_EQ(vofs(), 0);
    EXPECT_EQ(field(2), 0) << "scrollPos";
    EXPECT_EQ(field(1), 19) << "yPos";

    td.Clear();
    for (int k = 0; k < 100; k++) td.Print(("line " + std::to_string(k) + "\n").c_str());
    EXPECT_EQ(vofs(), 8 * (81 % 64));
    EXPECT_EQ(field(2), 81 % 64) << "scrollPos";
    EXPECT_EQ(position(), std::make_pair(0, 19));
    Screen s = boardScreen();
    for (int r = 0; r < 19; r++) EXPECT_EQ(s[r], "line " + std::to_string(81 + r)) << s.dump();
    EXPECT_EQ(s[19], "");
}

TEST_F(Console, ClearAfterScrolling) {
    for (int k = 0; k < 30; k++) td.Print(("line " + std::to_string(k) + "\n").c_str());
    ASSERT_NE(vofs(), 0);
    td.Clear();
    EXPECT_EQ(vofs(), 0);
    EXPECT_EQ(position(), std::make_pair(0, 0));
    Screen s = boardScreen();
    for (int r = 0; r < 20; r++) EXPECT_EQ(s[r], "") << s.dump();
    EXPECT_EQ(cell(25, 0), 'l') << "ring rows 20 to 63 keep their contents";
}

TEST_F(Console, PositionsCountFromTheVisibleTop) {
    td.SetPosition(0, 19);
    // Three line feeds on the bottom row scroll three rows, so screen row 5 is now ring row 8.
    td.Print("\n\n\n");
    td.SetPosition(0, 5);
    td.Print("X");
    EXPECT_EQ(cell(8, 0), 'X');
    EXPECT_EQ(boardScreen()[5], "X");

    unsigned short x = 77, y = 77;
    // Either pointer may be null; the other coordinate must still be delivered.
    td.GetPosition(nullptr, &y);
    EXPECT_EQ(y, 5);
    td.GetPosition(&x, nullptr);
    EXPECT_EQ(x, 1);

    // The scroll position is 3 here, so 3 - 4 = -1 folds to ring row 63, and 63 * 8 = 504.
    td.Scroll(-4);
    EXPECT_EQ(vofs(), 504) << "scrolling back past ring row 0";
}

class CountingKeys : public board::KeySource {
public:
    int reads = 0;
    uint16_t read() override {
        reads++;
        // Bits 13 and 15 lie above the ten key bits, so a GetKey that masked or inverted the
        // register would not return this value.
        return 0xA2A5;
    }
};

TEST_F(Console, GetKeyReadsTheRawRegisterOnlyIntoAPointer) {
    CountingKeys source;
    board::setKeySource(&source);
    td.GetKey(nullptr);
    EXPECT_EQ(source.reads, 0);
    unsigned short key = 0;
    td.GetKey(&key);
    // The source is a local object, so it is detached before it goes out of scope and the board is
    // left with no dangling pointer.
    board::setKeySource(nullptr);
    EXPECT_EQ(source.reads, 1);
    EXPECT_EQ(key, 0xA2A5);
}

TEST_F(Console, SetPropertyChangesNothing) {
    unsigned char before[sizeof(CTextDisp)], after[sizeof(CTextDisp)];
    std::memcpy(before, &td, sizeof before);
    // This word holds the two lit pixels in the top row of A, so a recoloured or reversed glyph
    // would change it.
    uint16_t tileA = board::peek16(hw::glyphTile('A') + 2), white = board::peek16(hw::paletteEntry(31));
    for (DispProp p : {DP_COLOR, DP_REVERSE, DP_ORIENTATION})
        for (short v : {0, 1, 3, -1}) td.SetProperty(p, v);
    std::memcpy(after, &td, sizeof after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    td.Print("A");
    EXPECT_EQ(cell(0, 0), 0x0041) << "no flip bits";
    EXPECT_EQ(board::peek16(hw::glyphTile('A') + 2), tileA);
    EXPECT_EQ(board::peek16(hw::paletteEntry(31)), white);
}

TEST_F(Console, TDInitMakesAFreshConsoleForTDPrintf) {
    for (int k = 0; k < 25; k++) td.Print("text\n");
    ASSERT_NE(vofs(), 0);
    TDInit();
    // From here ptd and td are different consoles, which is why the cursor is read through ptd
    // below and not with position(). The casts allow comparing pointers of different types.
    EXPECT_EQ(static_cast<void *>(ptd), static_cast<void *>(tdmem));
    EXPECT_EQ(vofs(), 0);
    TDPrintf("%d:%s", 42, "x");
    Screen s = boardScreen();
    EXPECT_EQ(s[0], "42:x") << s.dump();
    for (int r = 1; r < 20; r++) EXPECT_EQ(s[r], "");
    unsigned short x = 0, y = 9;
    ptd->GetPosition(&x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 0);
}

TEST_F(Console, OverlongFormattedTextShowsItsFirst127Characters) {
    std::string text;
    // The alphabet repeats every 26 letters while a row has 30, so each row starts on a different
    // letter and a shifted or repeated row cannot pass.
    for (int i = 0; i < 300; i++) text += static_cast<char>('A' + i % 26);
    const struct {
        const char *name;
        void (*print)(const std::string &);
    } printers[] = {
        {"Printf", [](const std::string &t) { EXPECT_EQ(td.Printf("%s", t.c_str()), 0); }},
        {"TDPrintf", [](const std::string &t) { TDPrintf("%s", t.c_str()); }},
    };
    for (const auto &p : printers) {
        // Clearing td serves both printers, since power-on leaves ptd pointing at it.
        td.Clear();
        p.print(text);
        Screen s = boardScreen();
        for (int r = 0; r < 4; r++) EXPECT_EQ(s[r], text.substr(30 * r, 30)) << p.name;
        // 127 characters fill four rows of 30 and leave 7, so the cursor ends at column 7 of row
        // 4.
        EXPECT_EQ(s[4], text.substr(120, 7)) << p.name;
        EXPECT_EQ(s[5], "") << p.name;
        EXPECT_EQ(position(), std::make_pair(7, 4)) << p.name;
    }
}

TEST_F(Console, FormattedTextIsWhatTheCLibraryFormats) {
    const std::string prefix126(126, 'p'), prefix127(127, 'q'), plain200(200, 'r');
    // The same limit as the console's: 127 characters and the terminator. After the 126-letter
    // prefix only the 1 of 12345 fits.
    char expected[128];
    const struct {
        const char *name;
        std::function<void()> printf;
        std::function<void()> snprintf;
    } cases[] = {
#define CASE(...) {#__VA_ARGS__, [&] { td.Printf(__VA_ARGS__); }, [&] { std::snprintf(expected, sizeof expected, __VA_ARGS__); }}
        CASE("Guess count:%d  \n", 3),
        CASE("Score : %d\n", -5),
        CASE("%d|%d|%d", INT_MIN, INT_MAX, 0),
        CASE("goto book #: %s", "66"),
        CASE("[%s]%%[%s]", "", "II Thessalonians"),
        CASE("%5d|%x|%c", 42, 255, 'z'),
        CASE("%s%d", prefix126.c_str(), 12345),
        CASE("%s", plain200.c_str()),
        CASE("012345678901234567890123456789%s", "wraps"),
#undef CASE
    };
    for (const auto &c : cases) {
        td.Clear();
        c.printf();
        // Screen and cursor are saved before the Clear below, which wipes both for the reference
        // print.
        const Screen got = boardScreen();
        const auto gotPosition = position();
        // Fills the buffer all cases share, so it must run just before its text is printed.
        c.snprintf();
        td.Clear();
        td.Print(expected);
        EXPECT_EQ(got.rows, boardScreen().rows) << c.name << "\n" << got.dump();
        EXPECT_EQ(gotPosition, position()) << c.name;
    }
    const std::string long127 = prefix127 + "%s";
    td.Clear();
    td.Printf(long127.c_str(), "never shown");
    EXPECT_EQ(position(), std::make_pair(7, 4)) << "the plain text alone fills the 127 characters";
}

TEST(BoardDeathTest, UnmappedAccessStopsNamingTheAddress) {
    // Work RAM is not on the board; its I/O area, palette and video RAM end where the console's do.
    EXPECT_DEATH(board::read16(hw::EWRAM.base), "0x02000000");
    EXPECT_DEATH(board::write16(hw::IWRAM.base + 0x7F00, 1), "0x03007F00");
    EXPECT_DEATH(board::read16(hw::IO.end()), "0x04000400");
    EXPECT_DEATH(board::write16(hw::PALETTE.end(), 1), "0x05000400");
    EXPECT_DEATH(board::peek16(hw::VRAM.end()), "0x06018000");
    // This address lies inside the I/O area, so the board must check single registers and not just
    // the area's bounds.
    EXPECT_DEATH(board::read16(hw::IO.base + 4), "unmapped address 0x04000004") << "a register this board does not have";
}

TEST(BoardDeathTest, ReadingAWriteOnlyRegisterStopsNamingIt) {
    board::reset();
    // The pattern is a regular expression, hence the escaped parentheses.
    EXPECT_DEATH(board::read16(hw::BG2VOFS.address), "read of write-only register BG2VOFS \\(0x0400001A\\)");
    EXPECT_DEATH(board::read16(hw::BG0HOFS.address), "write-only register BG0HOFS \\(0x04000010\\)");
}

TEST(Board, WritesFollowTheConsolesRules) {
    board::reset();
    hw::write(hw::BG2VOFS, hw::bgOffset(0x48));
    EXPECT_EQ(board::peek16(hw::BG2VOFS.address), 0x48) << "the display sees what was written";
    // Key bits read 0 while a key is held, so if this write took effect every key would look
    // pressed.
    board::write16(hw::KEYINPUT.address, 0);
    EXPECT_EQ(hw::read(hw::KEYINPUT).bits(), keypad::ALL_RELEASED) << "the key input register ignores writes";
}

}  // namespace
