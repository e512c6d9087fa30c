// Helpers for the game tests on the simulated board: scripted play, exact key readings and
// whole-screen expectations.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "expected_screens.h"
#include "game.h"
#include "hw.h"
#include "keyscript.h"
#include "start.h"
#include "view.h"

// Answers key reads one by one from a fixed list; running out ends the game like a finished script.
class Readings : public board::KeySource {
public:
    Readings &add(uint16_t held, int count = 1) {
        for (int i = 0; i < count; i++) values_.push_back(keypad::holding(held));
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

    Play() { script.press(keypad::START).press(keypad::START); }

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
        Steps way = shorterWay(selected, target, 66, keypad::UP, keypad::DOWN);
        selected = target;
        return times(way.key, way.count);
    }
    Play &select(const std::string &name) { return selectIndex(choiceIndex(name)); }
    Play &answer(const std::string &name) { return select(name).press(keypad::A); }
    // Select, move the highlight to `line`, but do not confirm.
    Play &openMenu(int line) {
        press(keypad::SELECT);
        Steps way = shorterWay(option, line, 5, keypad::DOWN, keypad::UP);
        option = line;
        return times(way.key, way.count);
    }
    Play &menu(int line) { return openMenu(line).press(keypad::A); }
    // Up/Down the shorter way inside the picker, positions 1 to 66.
    Play &pickerSteps(int from, int to) {
        Steps way = shorterWay(from, to, 66, keypad::UP, keypad::DOWN);
        return times(way.key, way.count);
    }
    Play &goTo(int from, int to) { return menu(3).pickerSteps(from, to).press(keypad::A); }
    Play &reset() {
        selected = 0;
        return press(keypad::START).press(keypad::A);
    }
    Screen run() {
        board::runGame(script);
        return boardScreen();
    }
};
