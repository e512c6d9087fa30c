// The hardware seam: the one place that knows which machine the program runs on.
#pragma once
#include <stdint.h>

namespace hw {

enum : uint32_t {
    DISPCNT = 0x04000000,
    BG2CNT = 0x0400000C,
    BG2VOFS = 0x0400001A,
    KEYINPUT = 0x04000130,
    PALETTE = 0x05000000,
    VRAM = 0x06000000,
    MAP_RING = 0x06004000,
};

// Display control fields.
constexpr uint16_t dispMode(uint16_t mode) { return mode & 7; }
constexpr uint16_t DISP_BG2_ON = 1 << 10;

// Background control fields.
constexpr uint16_t bgCharBase(uint16_t block16k) { return (block16k & 3) << 2; }
constexpr uint16_t BG_256_COLOURS = 1 << 7;
constexpr uint16_t bgScreenBase(uint16_t block2k) { return (block2k & 31) << 8; }
constexpr uint16_t BG_WRAP = 1 << 13;
constexpr uint16_t BG_MAP_32X64 = 2 << 14;
constexpr uint32_t CHAR_BLOCK_BYTES = 0x4000, SCREEN_BLOCK_BYTES = 0x800;

// The console's background 2: 256-colour tiles from video RAM's start, the map ring from its screen block.
constexpr uint16_t BG2_CHAR_BLOCK = 0, BG2_SCREEN_BLOCK = 8;
static_assert(VRAM + BG2_SCREEN_BLOCK * SCREEN_BLOCK_BYTES == MAP_RING, "background 2's screen base is the map ring");

// A map entry: tile number, then the flip bits.
constexpr uint16_t MAP_TILE = 0x3FF;
constexpr unsigned MAP_FLIP_SHIFT = 10;
constexpr unsigned MAP_WIDTH = 32, MAP_RING_ROWS = 64;

#if defined(TOLVANE_HOST_BOARD)
// Served by the simulated board on the PC.
uint16_t read16(uint32_t addr);
void write16(uint32_t addr, uint16_t value);
#else
inline uint16_t read16(uint32_t addr) { return *reinterpret_cast<volatile uint16_t *>(addr); }
inline void write16(uint32_t addr, uint16_t value) { *reinterpret_cast<volatile uint16_t *>(addr) = value; }
#endif

}  // namespace hw
