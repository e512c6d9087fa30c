// Scripted key presses: each press is its holds and the step that releases, paced as a player's.
#include "keyscript.h"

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

void KeyScript::next() {
    if (steps_.empty()) throw ScriptEnd{};
    for (bool release = false; !release && !steps_.empty(); steps_.pop_front()) {
        present(steps_.front().held, steps_.front().reads);
        release = steps_.front().release;
    }
}
