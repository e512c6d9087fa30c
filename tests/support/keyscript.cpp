/*
 * Plays a scripted list of key presses to the game and runs it until the script is used up. Queued
 * steps are served one register read at a time, and read throws ScriptEnd when nothing is left.
 * The exception unwinds out of Main and is caught in runGame, after which hostScreen can decode
 * what the game left on the screen.
 */
#include "keyscript.h"

#include <new>

#include "game.h"
#include "hw.h"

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
        if (waitIdle_) {
            if (idle_ < IDLE_READS) {
                idle_++;
                return board::KEYS_RELEASED;
            }
            if (steps_.empty()) throw ScriptEnd{};
            waitIdle_ = false;
        }
        // At the end of the script the game still gets its idle reads, even after a hold, so that
        // it can finish reacting before ScriptEnd.
        if (steps_.empty()) {
            waitIdle_ = true;
            continue;
        }
        Step &step = steps_.front();
        if (step.reads > 0) {
            step.reads--;
            idle_ = 0;
            return board::KEYS_RELEASED & ~step.held;
        }
        // A step from hold skips the idle reads, so the next step's keys follow with no release
        // between.
        waitIdle_ = step.release;
        steps_.pop_front();
    }
}

void powerOn() {
    board::reset();
    // Constructs td again in its existing storage, so one run's display state does not reach the
    // next.
    new (&td) CTextDisp;
}

void runGame(board::KeySource &keys) {
    powerOn();
    board::setKeySource(&keys);
    try {
        Main();
    } catch (const ScriptEnd &) {
    }
    board::setKeySource(nullptr);
}

Screen hostScreen() { return decodeScreen(board::peek16, board::peek16(hw::BG2VOFS)); }
