// Scripted key presses: each step waits until the game polls a released pad.
#include "keyscript.h"


// The release flag makes the read after this step go idle first, so the next step starts only
// after IDLE_READS released reads.
KeyScript &KeyScript::press(uint16_t held, int reads) {
    steps_.push_back({held, reads, true});
    return *this;
}

KeyScript &KeyScript::hold(uint16_t held, int reads) {
    steps_.push_back({held, reads, false});
    return *this;
}

KeyScript &KeyScript::repeat(uint16_t held, int times) {
    for (int i = 0; i < times; i++) press(held);
    return *this;
}

uint16_t KeyScript::read() {
    reads_++;
    for (;;) {
        // Once the released reads are used up, the same call goes on to the next step, or throws
        // ScriptEnd when none is left.
        if (waitIdle_) {
            if (idle_ < IDLE_READS) {
                idle_++;
                return keypad::ALL_RELEASED;
            }
            if (steps_.empty()) throw ScriptEnd{};
            waitIdle_ = false;
        }
        if (steps_.empty()) {
            waitIdle_ = true;
            continue;
        }
        Step &step = steps_.front();
        if (step.reads > 0) {
            step.reads--;
            idle_ = 0;
            return keypad::holding(step.held);
        }
        // After a hold this is false, so the next step's keys follow with no released read
        // between.
        waitIdle_ = step.release;
        steps_.pop_front();
    }
}
