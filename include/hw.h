// The hardware seam: the one place that knows which machine the program runs on.
#pragma once
#include <stdint.h>

#include "memmap.h"

namespace hw {

// Display control fields.
constexpr uint16_t dispMode(uint16_t mode) { return mode & 7; }
constexpr uint16_t DISP_FORCED_BLANK = 1 << 7;
constexpr uint16_t DISP_BG2_ON = 1 << 10;

// Background control fields.
constexpr uint16_t bgCharBase(uint16_t block16k) { return (block16k & 3) << 2; }
constexpr uint16_t BG_256_COLOURS = 1 << 7;
constexpr uint16_t bgScreenBase(uint16_t block2k) { return (block2k & 31) << 8; }
// The display-area wrap of rotating and scaling backgrounds; a text background ignores it.
constexpr uint16_t BG_AFFINE_WRAP = 1 << 13;
constexpr unsigned BG_SIZE_SHIFT = 14;
constexpr uint16_t BG_MAP_32X64 = 2 << BG_SIZE_SHIFT;

// The console's background 2: 256-colour tiles from video RAM's start, the map ring from its screen block.
constexpr uint16_t BG2_CHAR_BLOCK = 0, BG2_SCREEN_BLOCK = 8;
constexpr uint32_t MAP_RING = VRAM.base + BG2_SCREEN_BLOCK * SCREEN_BLOCK_BYTES;

// A map entry: tile number, the flip bits, and for 16-colour tiles the palette bank.
constexpr uint16_t MAP_TILE = 0x3FF;
constexpr unsigned MAP_FLIP_SHIFT = 10, MAP_BANK_SHIFT = 12;
constexpr unsigned MAP_WIDTH = 32, MAP_RING_ROWS = 64;
constexpr uint32_t MAP_RING_BYTES = 2 * MAP_WIDTH * MAP_RING_ROWS;

constexpr int LCD_WIDTH = 240, LCD_HEIGHT = 160;

// 16-bit accesses by address, for memory; the simulated board checks them when they run.
#if defined(TOLVANE_HOST_BOARD)
// Served by the simulated board on the PC.
uint16_t read16(uint32_t addr);
void write16(uint32_t addr, uint16_t value);
#else
inline uint16_t read16(uint32_t addr) { return *reinterpret_cast<volatile uint16_t *>(addr); }
inline void write16(uint32_t addr, uint16_t value) { *reinterpret_cast<volatile uint16_t *>(addr) = value; }
#endif

// Registers by their typed names (memmap.h): a read of a write-only one, or a write to a
// read-only one, does not compile.
template <uint32_t ADDRESS, Access ACCESS>
inline uint16_t read(Register<ADDRESS, ACCESS>) {
    static_assert(ACCESS != Access::WRITE_ONLY, "read of a write-only register");
    return read16(ADDRESS);
}

template <uint32_t ADDRESS, Access ACCESS>
inline void write(Register<ADDRESS, ACCESS>, uint16_t value) {
    static_assert(ACCESS != Access::READ_ONLY, "write to a read-only register");
    write16(ADDRESS, value);
}

}  // namespace hw
