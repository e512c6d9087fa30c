// The simulated board: I/O registers, palette and video RAM as arrays, keys from a key source.
#include "board.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hw.h"

namespace board {
namespace {

enum Access { READ_WRITE, READ_ONLY, WRITE_ONLY };

struct Register {
    uint32_t addr;
    const char *name;
    Access access;
};

// The display and key registers; the rest of the I/O area is not on this board.
constexpr Register REGISTERS[] = {
    {hw::DISPCNT, "DISPCNT", READ_WRITE},   {0x04000008, "BG0CNT", READ_WRITE},
    {0x0400000A, "BG1CNT", READ_WRITE},     {hw::BG2CNT, "BG2CNT", READ_WRITE},
    {0x0400000E, "BG3CNT", READ_WRITE},     {0x04000010, "BG0HOFS", WRITE_ONLY},
    {0x04000012, "BG0VOFS", WRITE_ONLY},    {0x04000014, "BG1HOFS", WRITE_ONLY},
    {0x04000016, "BG1VOFS", WRITE_ONLY},    {0x04000018, "BG2HOFS", WRITE_ONLY},
    {hw::BG2VOFS, "BG2VOFS", WRITE_ONLY},   {0x0400001C, "BG3HOFS", WRITE_ONLY},
    {0x0400001E, "BG3VOFS", WRITE_ONLY},    {hw::KEYINPUT, "KEYINPUT", READ_ONLY},
};

uint16_t io[IO_SIZE / 2];
uint16_t palette[PALETTE_SIZE / 2];
uint16_t vram[VRAM_SIZE / 2];
KeySource *keys;

[[noreturn]] void stop(const char *what, uint32_t addr, const char *name = nullptr) {
    if (name)
        std::fprintf(stderr, "board: %s %s (0x%08X)\n", what, name, static_cast<unsigned>(addr));
    else
        std::fprintf(stderr, "board: %s 0x%08X\n", what, static_cast<unsigned>(addr));
    std::abort();
}

// The register at an address of the I/O area, if the board has it.
const Register *ioRegister(uint32_t addr) {
    if (addr - IO_BASE >= IO_SIZE) return nullptr;
    for (const Register &r : REGISTERS)
        if (r.addr == addr) return &r;
    return nullptr;
}

uint16_t *cell(uint32_t addr) {
    if ((addr & 1) == 0) {
        if (ioRegister(addr)) return &io[(addr - IO_BASE) / 2];
        if (addr - PALETTE_BASE < PALETTE_SIZE) return &palette[(addr - PALETTE_BASE) / 2];
        if (addr - VRAM_BASE < VRAM_SIZE) return &vram[(addr - VRAM_BASE) / 2];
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
    if (addr == hw::KEYINPUT) return keypad::ALL_RELEASED;
    return *cell(addr);
}

}  // namespace board

namespace hw {

uint16_t read16(uint32_t addr) {
    uint16_t *at = board::cell(addr);
    if (const board::Register *r = board::ioRegister(addr)) {
        if (r->access == board::WRITE_ONLY) board::stop("read of write-only register", addr, r->name);
        if (addr == KEYINPUT) return board::keys ? board::keys->read() : keypad::ALL_RELEASED;
    }
    return *at;
}

void write16(uint32_t addr, uint16_t value) {
    uint16_t *at = board::cell(addr);
    const board::Register *r = board::ioRegister(addr);
    if (r && r->access == board::READ_ONLY) return;  // the console ignores it
    *at = value;
}

}  // namespace hw
