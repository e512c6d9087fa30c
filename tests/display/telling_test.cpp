// What each press tells, on the PC board: an A that checks an answer tells its verdict and the
// counts, however the player came to press it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keypad.h"
#include "presses.h"
#include "start.h"
#include "telling.h"
#include "view.h"

namespace {

using Told = std::vector<std::string>;

struct Done {};

// Plays `presses` from power-on, telling the screen before each press as the front ends do.
class Telling : public board::Presses {
public:
    explicit Telling(std::vector<uint16_t> presses) : presses_(std::move(presses)) {}
    Told last;

private:
    void next() override {
        const Screen screen = boardScreen();
        const uint32_t rows = teller_.tell(screen, button_);
        last.clear();
        for (int r = 0; r < Screen::ROWS; r++)
            if (Teller::telling(rows, r)) last.push_back(screen[r]);
        if (at_ == presses_.size()) throw Done{};
        button_ = presses_[at_++];
        present(button_);
    }

    std::vector<uint16_t> presses_;
    size_t at_ = 0;
    uint16_t button_ = 0;
    Teller teller_;
};

// What the last of `presses` told, from the main screen on.
Told told(std::vector<uint16_t> presses) {
    presses.insert(presses.begin(), {keypad::START, keypad::START});
    Telling keys(presses);
    try {
        board::runGame(keys);
    } catch (const Done &) {
    }
    return keys.last;
}

std::vector<uint16_t> times(int n, uint16_t button) { return std::vector<uint16_t>(n, button); }

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const uint16_t A = keypad::A, B = keypad::B, UP = keypad::UP, DOWN = keypad::DOWN, START = keypad::START,
               SELECT = keypad::SELECT;

}  // namespace

// From the main screen at position 1 with "Acts" selected; "Genesis" is twelve names up, "Exodus"
// four below it, "Revelation" seven down from "Acts".
TEST(Telling, AnAThatChecksAnAnswerTellsItsVerdictAndTheCounts) {
    const Told sorry2 = {"Sorry, try again...", "Guess count:2", "Correct count:0"};
    const Told sorry3 = {"Sorry, try again...", "Guess count:3", "Correct count:0"};
    const struct {
        const char *what;
        std::vector<uint16_t> presses;
        Told told;
    } cases[] = {
        {"a right answer after moves", times(12, UP) + std::vector<uint16_t>{A},
         {"Enter Book #: 2", "Correct!!....", "Genesis", "Guess count:1", "Correct count:1", "Score : 10"}},
        {"a second right answer after moves", times(12, UP) + std::vector<uint16_t>{A} + times(4, DOWN) + std::vector<uint16_t>{A},
         {"Enter Book #: 3", "Correct!!....", "Exodus", "Guess count:1", "Correct count:2", "Score : 20"}},
        {"a wrong answer after a move", {A, UP, A}, sorry3},
        {"a wrong answer twice in a row", {A, A}, sorry3},
        {"the third wrong answer in a row", {A, A, A},
         {"Enter Book #: 2", "Nope! Answer was...", "Genesis", "Guess count:1", "Correct count:0", "Score : -5"}},
        {"after a hint", {B, A}, {"Sorry, try again...", "Guess count:2", "Correct count:0", "Score : -1"}},
        {"after the reset dialog, cancelled", {A, START, B, A}, sorry3},
        {"after the menu, left by Exit", {SELECT, UP, A, A}, sorry2},
        {"the game's end, then A again and again",
         std::vector<uint16_t>{SELECT, DOWN, DOWN, A, DOWN, A} + times(7, DOWN) + std::vector<uint16_t>{A, A, A},
         {"Game Over!", "Press Start Button", "to start over", "Guess count:1", "Correct count:1", "Score : 10"}},
    };
    for (const auto &c : cases) EXPECT_EQ(told(c.presses), c.told) << c.what;
}

