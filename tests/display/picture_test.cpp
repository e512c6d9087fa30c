// The console's picture drawn from the board against the emulator core's frames, and against the
// screen reader's text where the core cannot go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "emu.h"
#include "game.h"
#include "hw.h"
#include "journey.h"
#include "keyscript.h"
#include "start.h"
#include "view.h"

namespace {

using Picture = std::vector<uint8_t>;

Picture shownPicture() {
    Picture rgba(picture::BYTES);
    boardPicture(rgba.data());
    return rgba;
}

// The first pixel that differs at 5 bits a channel, or "".
std::string firstDifference(const Picture &rgba, const uint32_t *core) {
    for (int i = 0; i < picture::WIDTH * picture::HEIGHT; i++) {
        for (int c = 0; c < 3; c++) {
            const int mine = rgba[4 * i + c] >> 3, theirs = (core[i] >> (8 * c) & 0xFF) >> 3;
            if (mine != theirs || rgba[4 * i + 3] != 255)
                return "pixel (" + std::to_string(i % picture::WIDTH) + ", " + std::to_string(i / picture::WIDTH) +
                       ") channel " + std::to_string(c) + ": " + std::to_string(mine) + " against the core's " +
                       std::to_string(theirs);
        }
    }
    return "";
}

// The picture of the cartridge's memory as the core holds it.
Picture corePicture(const Cartridge &cart) {
    Picture rgba(picture::BYTES);
    picture::render([&](uint32_t addr) { return cart.peek16(addr); }, rgba.data());
    return rgba;
}

// Layouts the console's text never sets up, drawn by the core and by the picture from the same
// memory: 16-colour tiles with their palette banks, each of the four map sizes with both offsets,
// and flips in every cell.
TEST(Picture, SameAsTheCoreForEachColourDepthAndMapSize) {
    constexpr uint16_t SCREEN_BLOCK = 16;  // four blocks of map, clear of the tiles
    const struct {
        const char *what;
        uint16_t size;
        bool deep;
        uint16_t hofs, vofs;
    } scenes[] = {
        {"16 colours, 32 x 32 cells", 0, false, 3, 5},
        {"16 colours, 64 x 32 cells", 1, false, 300, 20},
        {"16 colours, 32 x 64 cells", 2, false, 17, 300},
        {"16 colours, 64 x 64 cells", 3, false, 260, 270},
        {"256 colours, 64 x 64 cells", 3, true, 500, 100},
    };
    Cartridge cart;
    cart.boot();  // the title screen waits for Start and leaves the display alone
    for (uint32_t i = 0; i < 256; i++) cart.store16(hw::paletteEntry(i), static_cast<uint16_t>(i * 0x9E37 & 0x7FFF));
    // 64 tiles of 256 colours, or 128 of 16, none alike.
    for (uint32_t at = 0; at < 64 * 64; at += 2) cart.store16(hw::VRAM.base + at, static_cast<uint16_t>(at * 0x9E3779B1u >> 16));
    // Each cell: one of 64 tiles, its flips, and a palette bank that 256-colour tiles ignore.
    const uint32_t map = hw::screenBlock(SCREEN_BLOCK);
    for (uint32_t n = 0; n < 4 * 32 * 32; n++)
        cart.store16(map + 2 * n, (hw::mapTile(n * 7 % 64) | hw::mapFlip(n & 3) | hw::mapBank(n / 3 & 15)).bits());
    for (const auto &scene : scenes) {
        SCOPED_TRACE(scene.what);
        cart.store16(hw::BG2CNT.address, (hw::bgSize(scene.size) | hw::bgScreenBlock(SCREEN_BLOCK) |
                                          hw::bg256Colours(scene.deep) | hw::bgCharBlock(0)).bits());
        cart.store16(hw::BG2HOFS.address, scene.hofs);
        cart.store16(hw::BG2VOFS.address, scene.vofs);
        cart.store16(hw::DISPCNT.address, (hw::dispMode(0) | hw::DISP_BG2_ON).bits());
        cart.runFrames(2);
        EXPECT_EQ(firstDifference(corePicture(cart), cart.pixels()), "");
    }
    EXPECT_EQ(cart.errors(), std::vector<std::string>{});
}

TEST(Picture, SameAsTheCoreThroughAGame) {
    Cartridge cart;
    cart.boot();
    KeyScript script;
    for (const JourneyStep &step : journey()) {
        SCOPED_TRACE(step.what);
        for (uint16_t keys : step.presses()) {
            cart.press(keys);
            script.press(keys);
        }
        KeyScript replay = script;
        board::runGame(replay);
        const Screen screen = boardScreen();
        if (step.wholeScreen) {
            EXPECT_TRUE(screenIs(screen, step.rows));
        }
        EXPECT_EQ(screen.rows, cart.screen().rows);
        EXPECT_EQ(firstDifference(shownPicture(), cart.pixels()), "");
    }
}

// Every 8 x 8 cell of the picture is the font's glyph of the character the screen reader finds there,
// white on black, mirrored as the cell's flip bits say.
::testing::AssertionResult glyphsMatchText(const Picture &rgba, const Screen &screen, unsigned flips = 0) {
    for (int row = 0; row < Screen::ROWS; row++) {
        const std::string text = screen.padded(row);
        for (int col = 0; col < Screen::COLUMNS; col++) {
            const unsigned char code = static_cast<unsigned char>(text[col]);
            for (int y = 0; y < 8; y++) {
                const uint8_t bits = fontData[(code - hw::FIRST_GLYPH) * 8 + (flips & hw::FLIP_DOWN ? 7 - y : y)];
                for (int x = 0; x < 8; x++) {
                    const bool lit = bits >> (flips & hw::FLIP_ACROSS ? x : 7 - x) & 1;
                    const uint8_t *p = &rgba[4 * ((row * 8 + y) * picture::WIDTH + col * 8 + x)];
                    const uint8_t want = lit ? 255 : 0;
                    if (p[0] != want || p[1] != want || p[2] != want)
                        return ::testing::AssertionFailure()
                               << "row " << row << " column " << col << " ('" << text[col] << "') pixel " << x << ","
                               << y << "\n"
                               << screen.dump();
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Picture, FollowsTheVerticalOffsetAroundTheMapRing) {
    // Lines past the bottom scroll by one row each; 64 rows bring the window round the ring.
    for (int scrolls : {0, 1, 50, 63, 70}) {
        SCOPED_TRACE(scrolls);
        board::powerOn();
        td.Printf("line 0 %s", bible[0]);
        for (int line = 1; line < Screen::ROWS + scrolls; line++) td.Printf("\nline %d %s", line, bible[line % 66]);
        ASSERT_EQ(board::peek16(hw::BG2VOFS.address), (scrolls % 64) * 8);
        const Screen screen = boardScreen();
        ASSERT_EQ(screen[Screen::ROWS - 1], "line " + std::to_string(Screen::ROWS + scrolls - 1) + " " +
                                                bible[(Screen::ROWS + scrolls - 1) % 66]);
        EXPECT_TRUE(glyphsMatchText(shownPicture(), screen));
    }
}

TEST(Picture, MapCellFlips) {
    for (unsigned flips : {1u, 2u, 3u}) {
        SCOPED_TRACE(flips);
        board::powerOn();
        td.Printf("Flipped: Genesis {}|~\nq_y,");
        for (uint32_t cell = hw::MAP_RING; cell < hw::ringCell(Screen::ROWS, 0); cell += 2)
            board::write16(cell, board::peek16(cell) | hw::mapFlip(flips).bits());
        EXPECT_TRUE(glyphsMatchText(shownPicture(), boardScreen(), flips));
    }
}

TEST(Picture, DisplayControl) {
    const hw::Colour backdrop = hw::rgb15(3, 17, 28);
    const struct {
        const char *what;
        hw::DispCnt dispcnt;
        uint8_t r, g, b;
    } cases[] = {
        {"forced blank shows white", hw::dispMode(0) | hw::DISP_BG2_ON | hw::DISP_FORCED_BLANK, 255, 255, 255},
        {"background 2 off shows the backdrop", hw::dispMode(0), 3 << 3, 17 << 3 | 17 >> 2, 28 << 3 | 28 >> 2},
        {"a bitmap mode is not drawn", hw::dispMode(3) | hw::DISP_BG2_ON, 3 << 3, 17 << 3 | 17 >> 2, 28 << 3 | 28 >> 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        board::powerOn();
        td.Printf("Genesis");
        hw::palette[0] = backdrop;
        hw::write(hw::DISPCNT, c.dispcnt);
        const Picture rgba = shownPicture();
        for (int i = 0; i < picture::WIDTH * picture::HEIGHT; i++) {
            ASSERT_EQ(rgba[4 * i], c.r) << i;
            ASSERT_EQ(rgba[4 * i + 1], c.g) << i;
            ASSERT_EQ(rgba[4 * i + 2], c.b) << i;
            ASSERT_EQ(rgba[4 * i + 3], 255) << i;
        }
    }
}

}  // namespace
