// The simulated console board behind hw::read16 / hw::write16 on the PC, built from the memory
// map (memmap.h) with the console's access rules: the registers it knows, each readable,
// writable or both, and the palette and video RAM.
#pragma once
#include <stddef.h>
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
// The board's own view of memory, as the display hardware sees it: write-only registers read
// back what was written, the keys read released, and no key source is asked. An unmapped
// address still stops the program.
uint16_t peek16(uint32_t addr);

// Memory of the program's that is part of what the board is in (the game's variables, the
// console's storage), told by the power-on.
struct Range {
    const volatile void *at;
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

// While set, a stop of the board throws Stopped (journal.h) instead of ending the program.
void stopsThrow(bool on);

}  // namespace board
