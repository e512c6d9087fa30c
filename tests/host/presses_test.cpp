// The pacing of presses that every key source of the board shares.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "keyscript.h"
#include "presses.h"

namespace {

using Runs = std::vector<std::pair<uint16_t, int>>;  // a reading and how many reads in a row gave it

// The readings of the first `reads` reads, run-length encoded; "end" stops them early.
template <class Source>
Runs readings(Source &source, int reads) {
    Runs runs;
    try {
        for (int i = 0; i < reads; i++) {
            const uint16_t value = source.read();
            if (runs.empty() || runs.back().first != value)
                runs.push_back({value, 1});
            else
                runs.back().second++;
        }
    } catch (const ScriptEnd &) {
        runs.push_back({0, -1});
    }
    return runs;
}

constexpr uint16_t RELEASED = keypad::ALL_RELEASED;
constexpr int IDLE = board::Presses::IDLE_READS;

class Queue : public board::Presses {
public:
    std::vector<std::vector<std::pair<uint16_t, int>>> presses;

private:
    void next() override {
        if (presses.empty()) throw ScriptEnd{};
        for (auto [held, reads] : presses.front()) present(held, reads);
        presses.erase(presses.begin());
    }
};

// The same three presses from a source of its own and from a key script, whose holds run
// straight into the next step and whose press ends the stages; a stage of no reads is skipped.
TEST(Presses, EachPressWaitsForTheIdleCountThenHoldsItsStages) {
    Queue queue;
    queue.presses = {{{keypad::A, 1}}, {{keypad::B, 3}, {keypad::A | keypad::B, 2}}, {{keypad::UP, 0}, {keypad::DOWN, 1}}};
    KeyScript script;
    script.press(keypad::A).hold(keypad::B, 3).press(keypad::A | keypad::B, 2).hold(keypad::UP, 0).hold(keypad::DOWN, 1);
    const Runs want = {{RELEASED, IDLE},
                       {keypad::holding(keypad::A), 1},
                       {RELEASED, IDLE},
                       {keypad::holding(keypad::B), 3},
                       {keypad::holding(keypad::A | keypad::B), 2},
                       {RELEASED, IDLE},
                       {keypad::holding(keypad::DOWN), 1},
                       {RELEASED, IDLE},
                       {0, -1}};
    EXPECT_EQ(readings(queue, 1000), want);
    EXPECT_EQ(readings(script, 1000), want);
}

}  // namespace
