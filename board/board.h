// The simulated console board behind the seam's access by address on the PC, built from the memory
// map (memmap.h) with the console's access rules: the registers it knows, each readable,
// writable or both, and the palette and video RAM.
#pragma once
#include <stdint.h>

#include "keypad.h"

namespace board {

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
// The program's 16-bit accesses by address, as the seam makes them: an unmapped address, or a
// read of a write-only register, stops the program; a write to a read-only one is ignored.
uint16_t read16(uint32_t addr);
void write16(uint32_t addr, uint16_t value);
// The board's own view of memory, as the display hardware sees it: write-only registers read
// back what was written, the keys read released, and no key source is asked. An unmapped
// address still stops the program.
uint16_t peek16(uint32_t addr);

}  // namespace board
