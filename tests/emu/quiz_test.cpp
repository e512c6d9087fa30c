// The whole quiz on the cartridge in the emulator core, held to the same rows as on the PC board.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "emu.h"
#include "expected_screens.h"
#include "rules.h"

namespace {

// The cartridge past the title and help screens, keeping track of the selected name so that
// answers can be given by their position.
struct Quiz {
    Cartridge cart;
    // Mirrors the game's index in the choice list, where 0 is Acts. Only selectIndex and reset
    // update it, so Up or Down sent to the main screen by any other way would leave it stale and
    // make later answers select the wrong name.
    int selected = 0;

    Quiz() {
        cart.boot();
        cart.press(keypad::START);
        cart.press(keypad::START);
    }
    // Brief taps, one frame each: the game acts on a key as soon as it sees it alone.
    void times(uint16_t key, int n) {
        for (int i = 0; i < n; i++) cart.press(key, 1);
    }
    // Up/Down the shorter way round the choice list.
    void selectIndex(int target) {
        // Up raises the index and the list wraps at 66, so going from 0 to 65 takes one Down
        // instead of 65 Ups.
        Steps way = shorterWay(selected, target, 66, keypad::UP, keypad::DOWN);
        times(way.key, way.count);
        selected = target;
    }
    // Selects the name that answers `position` (1-66) and presses A.
    void answer(int position) {
        // Positions count from 1 but choiceFor counts from 0. The answer is right only while the
        // quiz stands at `position`; the name stays selected afterwards, which is why `selected`
        // is kept.
        selectIndex(rules::choiceFor(position - 1));
        cart.press(keypad::A);
    }
    void pressEach(std::initializer_list<int> keys) {
        // An element may combine keys, such as A | B, which are then held together.
        for (int key : keys) cart.press(uint16_t(key));
    }
    void reset() {
        // Start opens the reset question and A confirms it, so this must begin on the main screen.
        // The game goes back to Acts; without clearing `selected`, the next answer would count its
        // steps from the old name.
        cart.press(keypad::START);
        cart.press(keypad::A);
        selected = 0;
    }
    Screen screen() const { return cart.screen(); }
};

// One game from power-on through every screen, checked after each step; the same rows as the
// PC-board tests of the quiz.
TEST(CartridgeQuiz, SameScreensAsOnThePcBoard) {
    Quiz q;
    // The main screen expected again after the picker and after help, to show that neither
    // disturbs the game. The score of 4 comes from -1 for the hint, -5 for the third wrong attempt
    // and +10 for the right answer.
    const Rows menuClosed = mainScreen(3, "Exodus", 1, 1, 4);
    // The steps form one continuous game: each expected screen depends on the keys of all the
    // steps before it, so none can be moved or dropped alone. In the picker, for example, three
    // Downs from 3 go 2, 1, 66; Up then gives 1, Right 11, two Downs 9, and B returns to 3.
    const struct {
        const char *what;
        std::function<void()> keys;
        Rows screen;
    } steps[] = {
        {"first main screen", [] {}, mainScreen(1, "Acts", 1, 0, 0)},
        {"first wrong attempt", [&] { q.cart.press(keypad::A); }, with(mainScreen(1, "Acts", 2, 0, 0), sorry)},
        {"hint, charged after the redraw", [&] { q.cart.press(keypad::B); },
         with(mainScreen(1, "Acts", 2, 0, 0), hint("G"))},
        {"the next redraw shows the charge", [&] { q.cart.press(keypad::R); },
         with(mainScreen(1, "Acts", 2, 0, -1), hint("G"))},
        {"reset dialog", [&] { q.cart.press(keypad::START); }, with(mainScreen(1, "Acts", 2, 0, -1), resetQuestion)},
        {"other keys leave the question",
         [&] { q.pressEach({keypad::SELECT, keypad::START, keypad::UP, keypad::R, keypad::A | keypad::B}); },
         with(mainScreen(1, "Acts", 2, 0, -1), resetQuestion)},
        {"reset cancelled", [&] { q.cart.press(keypad::B); }, mainScreen(1, "Acts", 2, 0, -1)},
        {"third wrong attempt", [&] { q.times(keypad::A, 2); }, with(mainScreen(2, "Acts", 1, 0, -6), nope("Genesis"))},
        {"right answer", [&] { q.answer(2); }, with(mainScreen(3, "Exodus", 1, 1, 4), correct("Exodus"))},
        {"menu", [&] { q.cart.press(keypad::SELECT); }, menuScreen(1)},
        {"menu wraps upwards", [&] { q.cart.press(keypad::UP); }, menuScreen(5)},
        {"menu wraps downwards", [&] { q.cart.press(keypad::DOWN); }, menuScreen(1)},
        {"picker", [&] { q.pressEach({keypad::DOWN, keypad::DOWN, keypad::A}); }, pickerScreen(3)},
        {"Left below 11 does nothing", [&] { q.cart.press(keypad::LEFT); }, pickerScreen(3)},
        {"Down wraps from 1 to 66", [&] { q.times(keypad::DOWN, 3); }, pickerScreen(66)},
        {"Right above 56 does nothing", [&] { q.cart.press(keypad::R); }, pickerScreen(66)},
        {"Up wraps from 66 to 1, Right steps 10", [&] { q.pressEach({keypad::UP, keypad::RIGHT}); }, pickerScreen(11)},
        {"one digit after two", [&] { q.times(keypad::DOWN, 2); }, pickerScreen(9)},
        {"B back to the opening position", [&] { q.cart.press(keypad::B); }, pickerScreen(3)},
        {"picker left with A", [&] { q.cart.press(keypad::A); }, menuClosed},
        {"highlight kept", [&] { q.cart.press(keypad::SELECT); }, menuScreen(3)},
        {"help from the menu", [&] { q.pressEach({keypad::DOWN, keypad::A}); }, helpScreen()},
        {"help left only with Start", [&] { q.pressEach({keypad::A, keypad::B, keypad::SELECT, keypad::DOWN}); },
         helpScreen()},
        {"back on the main screen", [&] { q.cart.press(keypad::START); }, menuClosed},
        {"start at NT keeps the rest", [&] { q.pressEach({keypad::SELECT, keypad::DOWN, keypad::DOWN, keypad::A}); },
         mainScreen(40, "Exodus", 1, 1, 4)},
        {"reset at a two-digit position", [&] { q.reset(); }, mainScreen(1, "Acts", 1, 0, 0)},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.keys();
        // Stops at the first mismatch, because the later steps would start from the wrong state.
        ASSERT_TRUE(screenIs(q.screen(), step.screen));
    }
    EXPECT_EQ(q.cart.global("options"), 1);
    EXPECT_EQ(q.cart.global("gameover"), 0);
    EXPECT_EQ(q.cart.errors(), std::vector<std::string>{});
}

TEST(CartridgeQuiz, SixtySixRightAnswersThenGameOverThenReset) {
    Quiz q;
    for (int position = 1; position <= 66; position++) {
        SCOPED_TRACE(position);
        q.answer(position);
        const char *name = rules::answers[position - 1];
        // The screen already shows the next position but still the name just given: after the
        // first answer it is position 2, Genesis, 1 right, 10 points. Position 66 has no successor
        // and stays.
        Rows verdict = with(mainScreen(position == 66 ? 66 : position + 1, name, 1, position, 10 * position),
                            correct(name));
        ASSERT_TRUE(screenIs(q.screen(), position == 66 ? with(verdict, gameOverText()) : verdict));
        // Checked on every round, so that the flag may rise neither before the 66th answer nor
        // after it.
        ASSERT_EQ(q.cart.global("gameover"), position == 66);
    }
    EXPECT_EQ(q.cart.global("score"), 660);
    // The game counts positions from 0, so 65 is the last one; it must not move past the end of
    // the tables.
    EXPECT_EQ(q.cart.global("current_bk_no"), 65);

    // A further A on the selected, correct name must score nothing: the redraw drops the verdict
    // and keeps 66 right and 660 points.
    q.cart.press(keypad::A);
    EXPECT_TRUE(screenIs(q.screen(), with(mainScreen(66, "Revelation", 1, 66, 660), gameOverText())));
    q.cart.press(keypad::B);
    EXPECT_TRUE(screenIs(q.screen(), with(mainScreen(66, "Revelation", 1, 66, 660), gameOverText())))
        << "no hint once the game is over";
    // A hint is charged after the redraw, so a wrongly charged point would not show on the screen
    // just checked; the global reveals it.
    EXPECT_EQ(q.cart.global("score"), 660);

    q.reset();
    EXPECT_TRUE(screenIs(q.screen(), mainScreen(1, "Acts", 1, 0, 0)));
    EXPECT_EQ(q.cart.global("gameover"), 0);
    // Answering once more proves that the game is playable after the reset, and that its selection
    // really went back to the first name, from which the steps to Genesis are counted.
    q.answer(1);
    EXPECT_TRUE(screenIs(q.screen(), with(mainScreen(2, "Genesis", 1, 1, 10), correct("Genesis"))));
    EXPECT_EQ(q.cart.errors(), std::vector<std::string>{});
}

}  // namespace
