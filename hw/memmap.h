// The console's memory map, as far as this project uses or models it: each region and each
// register once, with its address, size, name and access.
#pragma once

// Bases and sizes as bare numbers too, so that the linker script (startup/tolvane.ld.in) takes
// them from here.
#define HW_EWRAM_BASE 0x02000000
#define HW_EWRAM_SIZE 0x40000
#define HW_IWRAM_BASE 0x03000000
#define HW_IWRAM_SIZE 0x8000
#define HW_IO_BASE 0x04000000
#define HW_IO_SIZE 0x400
#define HW_PALETTE_BASE 0x05000000
#define HW_PALETTE_SIZE 0x400
#define HW_VRAM_BASE 0x06000000
#define HW_VRAM_SIZE 0x18000
#define HW_ROM_BASE 0x08000000
#define HW_ROM_SIZE 0x2000000

#ifndef HW_MEMMAP_NUMBERS_ONLY
#include <stdint.h>

namespace hw {

struct Region {
    const char *name;
    uint32_t base, size;

    constexpr uint32_t end() const { return base + size; }
    constexpr bool holds(uint32_t addr) const { return addr - base < size; }
};

inline constexpr Region EWRAM{"external work RAM", HW_EWRAM_BASE, HW_EWRAM_SIZE};
inline constexpr Region IWRAM{"internal work RAM", HW_IWRAM_BASE, HW_IWRAM_SIZE};
inline constexpr Region IO{"I/O registers", HW_IO_BASE, HW_IO_SIZE};
inline constexpr Region PALETTE{"palette RAM", HW_PALETTE_BASE, HW_PALETTE_SIZE};
inline constexpr Region VRAM{"video RAM", HW_VRAM_BASE, HW_VRAM_SIZE};
inline constexpr Region ROM{"cartridge ROM", HW_ROM_BASE, HW_ROM_SIZE};
// The part of video RAM that backgrounds take their tiles and maps from.
inline constexpr Region BG_VRAM{"background video RAM", VRAM.base, 0x10000};

constexpr uint32_t CHAR_BLOCK_BYTES = 0x4000, SCREEN_BLOCK_BYTES = 0x800;

// The display: 240 x 160 pixels, 30 x 20 cells of 8 x 8 pixels.
inline constexpr int LCD_WIDTH = 240, LCD_HEIGHT = 160;
inline constexpr int TILE_PIXELS = 8;
inline constexpr int SCREEN_COLUMNS = LCD_WIDTH / TILE_PIXELS, SCREEN_ROWS = LCD_HEIGHT / TILE_PIXELS;

enum class Access : uint8_t { READ_ONLY, WRITE_ONLY, READ_WRITE };

// A 16-bit value of one kind (hw.h gives each kind its fields): a register takes only its own.
template <typename KIND>
class Value;
namespace kind {
struct DisplayControl;
struct BackgroundControl;
struct BackgroundOffset;
struct KeyInput;
}  // namespace kind
using DispCnt = Value<kind::DisplayControl>;
using BgCnt = Value<kind::BackgroundControl>;
using BgOffset = Value<kind::BackgroundOffset>;
using KeyInput = Value<kind::KeyInput>;

// The display's and the keypad's registers, each with its address, access and kind of value (hw.h
// makes a typed register of each); the rest of the I/O area is not modelled.
#define HW_REGISTERS(X)                              \
    X(DISPCNT, 0x04000000, READ_WRITE, DispCnt)      \
    X(BG0CNT, 0x04000008, READ_WRITE, BgCnt)         \
    X(BG1CNT, 0x0400000A, READ_WRITE, BgCnt)         \
    X(BG2CNT, 0x0400000C, READ_WRITE, BgCnt)         \
    X(BG3CNT, 0x0400000E, READ_WRITE, BgCnt)         \
    X(BG0HOFS, 0x04000010, WRITE_ONLY, BgOffset)     \
    X(BG0VOFS, 0x04000012, WRITE_ONLY, BgOffset)     \
    X(BG1HOFS, 0x04000014, WRITE_ONLY, BgOffset)     \
    X(BG1VOFS, 0x04000016, WRITE_ONLY, BgOffset)     \
    X(BG2HOFS, 0x04000018, WRITE_ONLY, BgOffset)     \
    X(BG2VOFS, 0x0400001A, WRITE_ONLY, BgOffset)     \
    X(BG3HOFS, 0x0400001C, WRITE_ONLY, BgOffset)     \
    X(BG3VOFS, 0x0400001E, WRITE_ONLY, BgOffset)     \
    X(KEYINPUT, 0x04000130, READ_ONLY, KeyInput)

// The same registers as a table, for those that model or look at the whole I/O area.
struct RegisterInfo {
    const char *name;
    uint32_t address;
    Access access;
};
inline constexpr RegisterInfo REGISTERS[] = {
#define HW_REGISTER_INFO(name, address, access, value) {#name, address, Access::access},
    HW_REGISTERS(HW_REGISTER_INFO)
#undef HW_REGISTER_INFO
};

}  // namespace hw
#endif
