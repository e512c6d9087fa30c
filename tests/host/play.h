// Helpers for the game tests on the simulated board: scripted play, exact key readings and
// whole-screen expectations.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board.h"
#include "game.h"
#include "hw.h"
#include "keyscript.h"

// Answers key reads one by one from a fixed list; running out ends the game like a finished script.
class Readings : public board::KeySource {
public:
    Readings &add(uint16_t held, int count = 1) {
        for (int i = 0; i < count; i++) values_.push_back(board::KEYS_RELEASED & ~held);
        return *this;
    }
    uint16_t read() override {
        if (next_ == values_.size()) throw ScriptEnd{};
        return values_[next_++];
    }
    size_t used() const { return next_; }

private:
    std::vector<uint16_t> values_;
    size_t next_ = 0;
};

// Powers the board on and runs Main against the source until it runs out.
inline void runWith(board::KeySource &source) {
    powerOn();
    board::setKeySource(&source);
    try {
        Main();
    } catch (const ScriptEnd &) {
    }
    board::setKeySource(nullptr);
}

// Runs one routine of the game against the readings; false when they ran out first.
template <class Routine>
bool callWith(Readings &readings, Routine routine) {
    board::setKeySource(&readings);
    bool returned = true;
    try {
        routine();
    } catch (const ScriptEnd &) {
        returned = false;
    }
    board::setKeySource(nullptr);
    return returned;
}

inline int choiceIndex(const std::string &name) {
    for (int i = 0; i < 66; i++)
        if (name == bible_guess[i]) return i;
    ADD_FAILURE() << "not in the choice list: " << name;
    return 0;
}

// A script from power-on past the title and help screens, keeping track of the selected name
// and the menu's highlighted line so that moves can be given by their target.
struct Play {
    KeyScript script;
    int selected = 0;
    int option = 1;

    Play() { script.press(keys::START).press(keys::START); }

    Play &press(uint16_t held, int reads = 1) {
        script.press(held, reads);
        return *this;
    }
    Play &hold(uint16_t held, int reads) {
        script.hold(held, reads);
        return *this;
    }
    Play &times(uint16_t held, int n) {
        script.repeat(held, n);
        return *this;
    }
    // Up/Down the shorter way round the choice list.
    Play &selectIndex(int target) {
        int up = (target - selected + 66) % 66;
        if (up <= 66 - up)
            times(keys::UP, up);
        else
            times(keys::DOWN, 66 - up);
        selected = target;
        return *this;
    }
    Play &select(const std::string &name) { return selectIndex(choiceIndex(name)); }
    Play &answer(const std::string &name) { return select(name).press(keys::A); }
    // Select, move the highlight to `line`, but do not confirm.
    Play &openMenu(int line) {
        press(keys::SELECT);
        int down = (line - option + 5) % 5;
        if (down <= 5 - down)
            times(keys::DOWN, down);
        else
            times(keys::UP, 5 - down);
        option = line;
        return *this;
    }
    Play &menu(int line) { return openMenu(line).press(keys::A); }
    // Up/Down the shorter way inside the picker, positions 1 to 66.
    Play &pickerSteps(int from, int to) {
        int up = (to - from + 66) % 66;
        if (up <= 66 - up)
            times(keys::UP, up);
        else
            times(keys::DOWN, 66 - up);
        return *this;
    }
    Play &goTo(int from, int to) { return menu(3).pickerSteps(from, to).press(keys::A); }
    Play &reset() {
        selected = 0;
        return press(keys::START).press(keys::A);
    }
    Screen run() {
        runGame(script);
        return hostScreen();
    }
};

using Rows = std::map<int, std::string>;

inline Rows with(Rows rows, const Rows &more) {
    for (const auto &row : more) rows[row.first] = row.second;
    return rows;
}

inline Rows titleBlock() { return {{0, "     Tolvane"}, {1, "     for Gameboy Advance"}}; }

inline Rows mainScreen(int position, const std::string &name, int guess, int correct, int score) {
    return with(titleBlock(), {{3, "Enter Book #: " + std::to_string(position)},
                               {5, name},
                               {15, "Guess count:" + std::to_string(guess)},
                               {16, "Correct count:" + std::to_string(correct)},
                               {17, "Score : " + std::to_string(score)},
                               {19, "by:Brannoch"}});
}

inline Rows gameOverText() { return {{11, "Game Over!"}, {12, "Press Start Button"}, {13, "to start over"}}; }

inline Rows helpScreen() {
    return with(titleBlock(), {{3, "A Btn - Check ans"}, {4, "B Btn - Hint"}, {5, "Up    - Book Up"},
                               {6, "Down  - Book Dwn"}, {7, "Right - Page Up"}, {8, "Left  - Page Down"},
                               {9, "Start - Reset"}, {10, "Select- Options"}, {14, "Press Start"}});
}

// Every row of the screen against `want`; rows not named must be blank.
inline ::testing::AssertionResult screenIs(const Screen &s, const Rows &want) {
    std::string wrong;
    for (int r = 0; r < Screen::ROWS; r++) {
        auto it = want.find(r);
        const std::string expected = it == want.end() ? "" : it->second;
        if (s[r] != expected) wrong += "row " + std::to_string(r) + ": want \"" + expected + "\"\n";
    }
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << "screen:\n" << s.dump();
}
