// The simulated board: the registers of the memory map, palette and video RAM as arrays, keys
// from a key source.
#include "board.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hw.h"

namespace board {
namespace {

uint16_t io[hw::IO.size / 2];
uint16_t palette[hw::PALETTE.size / 2];
uint16_t vram[hw::VRAM.size / 2];
KeySource *keys;

struct Memory {
    const hw::Region &region;
    uint16_t *cells;
};
const Memory MEMORIES[] = {{hw::PALETTE, palette}, {hw::VRAM, vram}};

[[noreturn]] void stop(const char *what, uint32_t addr, const char *name = nullptr) {
    if (name)
        std::fprintf(stderr, "board: %s %s (0x%08X)\n", what, name, static_cast<unsigned>(addr));
    else
        std::fprintf(stderr, "board: %s 0x%08X\n", what, static_cast<unsigned>(addr));
    std::abort();
}

// The register at an address of the I/O area, if the board has it.
const hw::RegisterInfo *ioRegister(uint32_t addr) {
    if (!hw::IO.holds(addr)) return nullptr;
    for (const hw::RegisterInfo &r : hw::REGISTERS)
        if (r.address == addr) return &r;
    return nullptr;
}

uint16_t *cell(uint32_t addr) {
    if ((addr & 1) == 0) {
        if (ioRegister(addr)) return &io[(addr - hw::IO.base) / 2];
        for (const Memory &m : MEMORIES)
            if (m.region.holds(addr)) return &m.cells[(addr - m.region.base) / 2];
    }
    stop("16-bit access to unmapped address", addr);
}

}  // namespace

void reset() {
    std::memset(io, 0, sizeof io);
    std::memset(palette, 0, sizeof palette);
    std::memset(vram, 0, sizeof vram);
}

void setKeySource(KeySource *source) { keys = source; }

uint16_t peek16(uint32_t addr) {
    if (addr == hw::KEYINPUT.address) return keypad::ALL_RELEASED;
    return *cell(addr);
}

uint16_t read16(uint32_t addr) {
    uint16_t *at = cell(addr);
    if (const hw::RegisterInfo *r = ioRegister(addr)) {
        if (r->access == hw::Access::WRITE_ONLY) stop("read of write-only register", addr, r->name);
        if (addr == hw::KEYINPUT.address) return keys ? keys->read() : keypad::ALL_RELEASED;
    }
    return *at;
}

void write16(uint32_t addr, uint16_t value) {
    uint16_t *at = cell(addr);
    const hw::RegisterInfo *r = ioRegister(addr);
    if (r && r->access == hw::Access::READ_ONLY) return;  // the console ignores it
    *at = value;
}

}  // namespace board

uint16_t hw::detail::Bus::read16(uint32_t addr) { return board::read16(addr); }
void hw::detail::Bus::write16(uint32_t addr, uint16_t value) { board::write16(addr, value); }
