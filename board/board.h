// The simulated console board behind hw::read16 / hw::write16 on the PC, with the console's
// access rules: the registers it knows, each readable, writable or both.
#pragma once
#include <stdint.h>

#include "keypad.h"

namespace board {

constexpr uint32_t IO_BASE = 0x04000000, IO_SIZE = 0x400;
constexpr uint32_t PALETTE_BASE = 0x05000000, PALETTE_SIZE = 0x400;
constexpr uint32_t VRAM_BASE = 0x06000000, VRAM_SIZE = 0x18000;

// Answers every read of the key input register.
class KeySource {
public:
    virtual uint16_t read() = 0;

protected:
    ~KeySource() = default;
};

// Zeroes the I/O registers, palette and video RAM; keys read as released.
void reset();
// nullptr means no key is ever held.
void setKeySource(KeySource *source);
// The board's own view of memory, as the display hardware sees it: write-only registers read
// back what was written, the keys read released, and no key source is asked. An unmapped
// address still stops the program.
uint16_t peek16(uint32_t addr);

}  // namespace board
