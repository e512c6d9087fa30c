// Scripted key presses for the simulated board.
#pragma once
#include <cstdint>
#include <deque>

#include "presses.h"

// Thrown out of the key read when the script has run out and the game is waiting again
// (other key sources may throw their own kind of it).
struct ScriptEnd {};

class KeyScript : public board::Presses {
public:
    // Each step is presented once the game is waiting for a key (at the start, and after a press).
    // Holds `held` for the game's next `reads` reads, then releases it.
    KeyScript &press(uint16_t held, int reads = 1);
    // Holds `held` for `reads` reads, then goes straight on to the next step.
    KeyScript &hold(uint16_t held, int reads);
    // Presses the same keys `times` times.
    KeyScript &repeat(uint16_t held, int times);

private:
    void next() override;

    struct Step {
        uint16_t held;
        int reads;
        bool release;
    };
    std::deque<Step> steps_;
};
