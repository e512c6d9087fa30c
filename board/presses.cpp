// The pacing of presses: released reads until the game waits, then the stages of a press.
#include "presses.h"

#include <cstdio>
#include <cstdlib>

#include "keypad.h"

namespace board {

void Presses::present(uint16_t held, int reads) {
    if (count_ == MAX_STAGES) {
        std::fprintf(stderr, "board: a press of more than %d stages\n", MAX_STAGES);
        std::abort();
    }
    stages_[count_++] = {held, reads};
}

uint16_t Presses::read() {
    for (;;) {
        if (stage_ < count_) {
            const Stage &stage = stages_[stage_];
            if (stageReads_ < stage.reads) {
                stageReads_++;
                idle_ = 0;
                return keypad::holding(stage.held);
            }
            stage_++;
            stageReads_ = 0;
            continue;
        }
        if (idle_ < IDLE_READS) {
            idle_++;
            return keypad::ALL_RELEASED;
        }
        count_ = stage_ = 0;
        next();
    }
}

}  // namespace board
