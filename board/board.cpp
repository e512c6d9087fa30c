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
const Range *programRanges;
size_t programCount;
bool throwing;
// A digest of every cell of memory, kept as the cells are written: the sum (by exclusive or) of
// a mix of each cell's address and value, where a cell that holds 0 adds nothing.
uint64_t memoryA, memoryB;

uint64_t mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

void toggle(uint64_t cell) {
    memoryA ^= mix(cell);
    memoryB ^= mix(cell ^ 0x9E3779B97F4A7C15u);
}

void written(uint32_t addr, uint16_t was, uint16_t now) {
    if (was == now) return;
    const uint64_t key = static_cast<uint64_t>(addr) << 16;
    if (was != 0) toggle(key | was);
    if (now != 0) toggle(key | now);
}

struct Memory {
    const hw::Region &region;
    uint16_t *cells;
};
// Video RAM first: most accesses are the console's map cells.
const Memory MEMORIES[] = {{hw::VRAM, vram}, {hw::PALETTE, palette}};

[[noreturn]] void stop(const char *what, uint32_t addr, const char *name = nullptr) {
    char text[160];
    if (name)
        std::snprintf(text, sizeof text, "board: %s %s (0x%08X)", what, name, static_cast<unsigned>(addr));
    else
        std::snprintf(text, sizeof text, "board: %s 0x%08X", what, static_cast<unsigned>(addr));
    if (throwing) throw Stopped{text};
    std::fprintf(stderr, "%s\n", text);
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
        for (const Memory &m : MEMORIES)
            if (m.region.holds(addr)) return &m.cells[(addr - m.region.base) / 2];
        if (ioRegister(addr)) return &io[(addr - hw::IO.base) / 2];
    }
    stop("16-bit access to unmapped address", addr);
}

}  // namespace

void reset() {
    std::memset(io, 0, sizeof io);
    std::memset(palette, 0, sizeof palette);
    std::memset(vram, 0, sizeof vram);
    memoryA = memoryB = 0;
}

void setKeySource(KeySource *source) { keys = source; }

void setProgramMemory(const Range *ranges, size_t count) {
    programRanges = ranges;
    programCount = count;
}

State state() {
    State s{memoryA, memoryB};
    for (size_t r = 0; r < programCount; r++) {
        const volatile unsigned char *p = static_cast<const volatile unsigned char *>(programRanges[r].at);
        const size_t size = programRanges[r].size;
        // Eight bytes a mix.
        for (size_t i = 0; i < size; i += 8) {
            uint64_t w = 0;
            if (i + 8 <= size)
                w = uint64_t{p[i]} | uint64_t{p[i + 1]} << 8 | uint64_t{p[i + 2]} << 16 | uint64_t{p[i + 3]} << 24 |
                    uint64_t{p[i + 4]} << 32 | uint64_t{p[i + 5]} << 40 | uint64_t{p[i + 6]} << 48 |
                    uint64_t{p[i + 7]} << 56;
            else
                for (size_t k = 0; i + k < size; k++) w |= uint64_t{p[i + k]} << 8 * k;
            s.a = mix(s.a ^ w);
            s.b = mix(s.b + w + 0x9E3779B97F4A7C15u);
        }
        s.a = mix(s.a ^ r);
    }
    return s;
}

void stopsThrow(bool on) { throwing = on; }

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
    written(addr, *at, value);
    *at = value;
}

}  // namespace board

uint16_t hw::detail::Bus::read16(uint32_t addr) { return board::read16(addr); }
void hw::detail::Bus::write16(uint32_t addr, uint16_t value) { board::write16(addr, value); }
