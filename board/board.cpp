#include "board.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hw.h"

namespace board {
namespace {

uint16_t io[IO_SIZE / 2];
uint16_t palette[PALETTE_SIZE / 2];
uint16_t vram[VRAM_SIZE / 2];
KeySource *keys;

uint16_t *cell(uint32_t addr) {
    if ((addr & 1) == 0) {
        if (addr - IO_BASE < IO_SIZE) return &io[(addr - IO_BASE) / 2];
        if (addr - PALETTE_BASE < PALETTE_SIZE) return &palette[(addr - PALETTE_BASE) / 2];
        if (addr - VRAM_BASE < VRAM_SIZE) return &vram[(addr - VRAM_BASE) / 2];
    }
    std::fprintf(stderr, "board: 16-bit access to unmapped address 0x%08X\n", (unsigned)addr);
    std::abort();
}

}  // namespace

void reset() {
    std::memset(io, 0, sizeof io);
    std::memset(palette, 0, sizeof palette);
    std::memset(vram, 0, sizeof vram);
}

void setKeySource(KeySource *source) { keys = source; }

uint16_t peek16(uint32_t addr) {
    if (addr == hw::KEYINPUT) return keypad::ALL_RELEASED;
    return *cell(addr);
}

}  // namespace board

namespace hw {

uint16_t read16(uint32_t addr) {
    if (addr == KEYINPUT) return board::keys ? board::keys->read() : keypad::ALL_RELEASED;
    return *board::cell(addr);
}

void write16(uint32_t addr, uint16_t value) {
    if (addr == KEYINPUT) return;  // read-only on the console too
    *board::cell(addr) = value;
}

}  // namespace hw
