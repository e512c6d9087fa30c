// Presses as a player makes them, for every key source that plays the game (the terminal player,
// the web page, key scripts, random play): a press holds its keys for the game's next reads,
// stage after stage, then releases them, and the next press is presented only once the game has
// polled a released pad IDLE_READS times in a row, that is once it is waiting for a key again.
#pragma once
#include <cstdint>

#include "board.h"

namespace board {

class Presses : public KeySource {
public:
    // A released pad read this many times in a row means the game is waiting for a key.
    static constexpr int IDLE_READS = 64;
    // The most stages one press may have.
    static constexpr int MAX_STAGES = 8;

    uint16_t read() final;

protected:
    ~Presses() = default;
    // Called once the game waits for a key: present() the stages of the next press. May block
    // until there is one, or throw to end the game.
    virtual void next() = 0;
    // One stage of the press being made: `held` for the game's next `reads` reads.
    void present(uint16_t held, int reads = 1);

private:
    struct Stage {
        uint16_t held;
        int reads;
    };
    Stage stages_[MAX_STAGES];
    int count_ = 0, stage_ = 0, stageReads_ = 0, idle_ = 0;
};

}  // namespace board
