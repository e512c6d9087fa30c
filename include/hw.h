// The one place that knows which machine the program runs on.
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

#if defined(TOLVANE_HOST_BOARD)
// Served by the simulated board on the PC.
uint16_t read16(uint32_t addr);
void write16(uint32_t addr, uint16_t value);
#else
inline uint16_t read16(uint32_t addr) { return *reinterpret_cast<volatile uint16_t *>(addr); }
inline void write16(uint32_t addr, uint16_t value) { *reinterpret_cast<volatile uint16_t *>(addr) = value; }
#endif

}  // namespace hw
