// Presses as a player makes them, for the terminal player and the web page: each press is held
// for the game's next read of the pad, then released, and the next one is presented only once
// the game is polling a released pad again.
#pragma once
#include <stdint.h>

#include "board.h"
#include "keypad.h"

namespace board {

class Presses : public KeySource {
public:
    // A released pad read this many times in a row means the game is waiting for a key.
    static constexpr int IDLE_READS = 64;

    uint16_t read() final {
        if (idle_ < IDLE_READS) {
            idle_++;
            return keypad::ALL_RELEASED;
        }
        const uint16_t held = next();
        idle_ = 0;
        return keypad::holding(held);
    }

protected:
    ~Presses() = default;
    // The keys of the next press, once the game waits for one: may block until there is one.
    virtual uint16_t next() = 0;

private:
    int idle_ = 0;
};

}  // namespace board
