// The simulated console board behind the seam's access by address on the PC, built from the memory
// map (memmap.h) with the console's access rules: the registers it knows, each readable,
// writable or both, and the palette and video RAM.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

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

// Memory of the program's that is part of what the board is in (the game's variables, the
// console's storage), told by the power-on.
struct Range {
    void *at;
    size_t size;
};
void setProgramMemory(const Range *ranges, size_t count);

// What the board and the program's memory hold now, as a digest: two states with the same
// digest are the same state.
struct State {
    uint64_t a, b;
    bool operator==(const State &o) const { return a == o.a && b == o.b; }
};
State state();

// Thrown out of the program when the board stops while stopsThrow is set, as while a kept
// journal is replayed (a build without exceptions aborts instead).
struct Stopped {
    std::string what;
};
// While set, a stop of the board throws Stopped instead of ending the program.
void stopsThrow(bool on);

}  // namespace board
