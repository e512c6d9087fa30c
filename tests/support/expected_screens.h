// Whole screens as the player should see them, shared by the PC-board and the cartridge tests
// so that both targets are held to the same rows.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "screen.h"

// Row number to text; rows not named are blank.
using Rows = std::map<int, std::string>;

inline Rows with(Rows rows, const Rows &more) {
    for (const auto &row : more) rows[row.first] = row.second;
    return rows;
}

// The key to press, and how often, to go from `from` to `to` the shorter way round a list of
// `size` entries that wraps at both ends.
struct Steps {
    uint16_t key;
    int count;
};
inline Steps shorterWay(int from, int to, int size, uint16_t forward, uint16_t back) {
    int ahead = ((to - from) % size + size) % size;
    return ahead <= size - ahead ? Steps{forward, ahead} : Steps{back, size - ahead};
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

// The middle area after each verdict, and with the hint line or the reset question.
inline Rows correct(const std::string &name) { return {{8, "Correct!!...."}, {9, name}}; }
inline const Rows sorry = {{9, "Sorry, try again..."}};
inline Rows nope(const std::string &name) { return {{9, "Nope! Answer was..."}, {10, name}}; }
inline Rows hint(const std::string &text) { return {{11, "Hint:"}, {12, "Starts with: " + text}}; }
inline Rows gameOverText() { return {{11, "Game Over!"}, {12, "Press Start Button"}, {13, "to start over"}}; }
inline const Rows resetQuestion = {{8, "Reset game?"}, {9, "A - Reset"}, {10, "B - Cancel"}};

inline Rows helpScreen() {
    return with(titleBlock(), {{3, "A Btn - Check ans"}, {4, "B Btn - Hint"}, {5, "Up    - Book Up"},
                               {6, "Down  - Book Dwn"}, {7, "Right - Page Up"}, {8, "Left  - Page Down"},
                               {9, "Start - Reset"}, {10, "Select- Options"}, {14, "Press Start"}});
}

inline Rows menuScreen(int highlighted) {
    const char *labels[5] = {"start at NT", "start at OT", "goto a book", "view help", "Exit"};
    Rows rows = titleBlock();
    for (int line = 1; line <= 5; line++)
        rows[3 + line] = std::string(line == highlighted ? "--> " : "    ") + labels[line - 1];
    return rows;
}

inline Rows pickerScreen(int position) {
    return with(titleBlock(), {{6, "press A button when done"},
                               {8, "please enter a book from"},
                               {9, "1 to 66"},
                               {11, "Press B to reset book"},
                               {13, "goto book #: " + std::to_string(position)}});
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
