// The whole quiz on the simulated board: answers, hints, title and help, reset, menu and picker.
#include <gtest/gtest.h>

#include <functional>

#include "play.h"

namespace {

using Script = std::function<void(Play &)>;

// A right answer earns 10 even after two misses. The first two misses raise the guess number; the
// third costs 5, shows the right name and moves on. Position 66 has no next one, so a right answer
// or third miss there sets gameover, after which A and B no longer change score or position.
TEST(Answers, Outcomes) {
    const struct {
        const char *name;
        Script keys;
        Rows screen;
        // This is the global after the last press, which can be ahead of the screen: a hint's cost
        // of 1 shows there at the next key. Three B presses thus leave -2 on the screen and -3 in
        // score.
        int score, gameover;
    } cases[] = {
        {"right", [](Play &p) { p.answer("Genesis"); },
         with(mainScreen(2, "Genesis", 1, 1, 10), correct("Genesis")), 10, 0},
        {"first wrong", [](Play &p) { p.press(keypad::A); }, with(mainScreen(1, "Acts", 2, 0, 0), sorry), 0, 0},
        {"second wrong", [](Play &p) { p.times(keypad::A, 2); }, with(mainScreen(1, "Acts", 3, 0, 0), sorry), 0, 0},
        {"third wrong", [](Play &p) { p.times(keypad::A, 3); },
         with(mainScreen(2, "Acts", 1, 0, -5), nope("Genesis")), -5, 0},
        {"two wrong then right", [](Play &p) { p.times(keypad::A, 2).answer("Genesis"); },
         with(mainScreen(2, "Genesis", 1, 1, 10), correct("Genesis")), 10, 0},
        {"right at 66", [](Play &p) { p.goTo(1, 66).answer("Revelation"); },
         with(with(mainScreen(66, "Revelation", 1, 1, 10), correct("Revelation")), gameOverText()), 10, 1},
        {"three misses at 66", [](Play &p) { p.goTo(1, 66).times(keypad::A, 3); },
         with(with(mainScreen(66, "Acts", 1, 0, -5), nope("Revelation")), gameOverText()), -5, 1},
        {"A after game over", [](Play &p) { p.goTo(1, 66).answer("Revelation").press(keypad::A); },
         with(mainScreen(66, "Revelation", 1, 1, 10), gameOverText()), 10, 1},
        {"A after game over and start at OT",
         [](Play &p) { p.goTo(1, 66).answer("Revelation").menu(2).press(keypad::A); },
         with(mainScreen(1, "Revelation", 1, 1, 10), gameOverText()), 10, 1},
        {"B after a wrong attempt", [](Play &p) { p.press(keypad::A).press(keypad::B); },
         with(mainScreen(1, "Acts", 2, 0, 0), hint("G")), -1, 0},
        {"B then another key", [](Play &p) { p.press(keypad::A).press(keypad::B).press(keypad::R); },
         with(mainScreen(1, "Acts", 2, 0, -1), hint("G")), -1, 0},
        {"B three times", [](Play &p) { p.times(keypad::B, 3); }, with(mainScreen(1, "Acts", 1, 0, -2), hint("G")), -3, 0},
        {"B at position 9", [](Play &p) { p.goTo(1, 9).press(keypad::B); },
         with(mainScreen(9, "Acts", 1, 0, 0), hint("I S")), -1, 0},
        {"B at position 23", [](Play &p) { p.goTo(1, 23).press(keypad::B); },
         with(mainScreen(23, "Acts", 1, 0, 0), hint("I")), -1, 0},
        {"B after game over", [](Play &p) { p.goTo(1, 66).answer("Revelation").press(keypad::B); },
         with(with(mainScreen(66, "Revelation", 1, 1, 10), correct("Revelation")), gameOverText()), 10, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Play play;
        c.keys(play);
        EXPECT_TRUE(screenIs(play.run(), c.screen));
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(gameover, c.gameover);
        // current_bk_no counts from 0, so 65 is position 66; finishing the last position must not
        // push it further.
        EXPECT_LE(current_bk_no, 65);
    }
}

TEST(Screens, Title) {
    KeyScript none;
    board::runGame(none);
    Screen s = boardScreen();
    EXPECT_EQ(board::peek16(hw::BG2VOFS.address), 0) << "nothing scrolled";
    const std::string email = "E-mail:    ", web = "Home Page: ";
    for (int r : {10, 11}) {
        const std::string &prefix = r == 10 ? email : web;
        EXPECT_EQ(s[r].substr(0, prefix.size()), prefix) << s.dump();
        EXPECT_GT(s[r].size(), prefix.size());
        EXPECT_LE(s[r].size(), 29u);
        EXPECT_NE(s[r].find("example."), std::string::npos) << "a reserved example domain";
    }
    // Rows 10 and 11 are copied from the screen into the expectation and so match by construction;
    // the loop above is what checks them. The other rows are compared with fixed text.
    EXPECT_TRUE(screenIs(s, with(with(titleBlock(), {{3, "    by: Brannoch"}, {18, "      Press Start"}}),
                                 {{10, s[10]}, {11, s[11]}})));
}

// The wrong answer first raises the guess number to 2. A key that reset the game would bring back
// 1, and one that cancelled would remove the question, so both would show.
TEST(Reset, DialogWaitsForAOrB) {
    Play play;
    play.press(keypad::A).press(keypad::START);
    play.press(keypad::SELECT).press(keypad::UP).press(keypad::START).press(keypad::RIGHT).press(keypad::R).hold(keypad::A | keypad::B, 100);
    EXPECT_TRUE(screenIs(play.run(), with(mainScreen(1, "Acts", 2, 0, 0), resetQuestion)));
    EXPECT_EQ(books_guess_no, 0);
    // temp is 0 while the question is open; the next test expects 99 once A or B has answered it.
    EXPECT_EQ(temp, 0);
}

// Cancel keeps position, guess number, score and gameover, though the game-over text leaves the
// screen. Reset returns to position 1, Acts, guess 1 and score 0, but keeps the menu's highlighted
// line, which is still 3 after goTo.
TEST(Reset, Outcomes) {
    const struct {
        const char *name;
        Script keys;
        Rows screen;
        int gameover, options;
    } cases[] = {
        {"cancel during the game", [](Play &p) { p.press(keypad::A).press(keypad::START).press(keypad::B); },
         mainScreen(1, "Acts", 2, 0, 0), 0, 1},
        {"cancel after game over", [](Play &p) { p.goTo(1, 66).answer("Revelation").press(keypad::START).press(keypad::B); },
         mainScreen(66, "Revelation", 1, 1, 10), 1, 3},
        {"reset at a two-digit position", [](Play &p) { p.goTo(1, 12).press(keypad::A).reset(); },
         mainScreen(1, "Acts", 1, 0, 0), 0, 3},
        {"reset after start at NT", [](Play &p) { p.menu(1).answer("Matthew").reset(); }, mainScreen(1, "Acts", 1, 0, 0),
         0, 1},
        {"reset after game over", [](Play &p) { p.goTo(1, 66).times(keypad::A, 3).reset(); },
         mainScreen(1, "Acts", 1, 0, 0), 0, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Play play;
        c.keys(play);
        EXPECT_TRUE(screenIs(play.run(), c.screen));
        EXPECT_EQ(temp, 99);
        EXPECT_EQ(gameover, c.gameover);
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(guess_max, 3);
    }
}

// Calling DisplayReset directly shows the screen before DisplayMain draws it again. Position 12 is
// chosen for its second digit: writing 1 over the first alone would still read 12.
TEST(Reset, PositionRowReadsOneBeforeAndAfterTheRedraw) {
    Play play;
    play.goTo(1, 12);
    ASSERT_EQ(play.run()[3], "Enter Book #: 12");
    Readings r;
    // Released reads on both sides let the dialog see A go down and come up. If it asked for more
    // than these 11 reads, callWith would return false.
    r.add(0, 5).add(keypad::A).add(0, 5);
    ASSERT_TRUE(callWith(r, DisplayReset));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(temp, 99);
    EXPECT_TRUE(screenIs(boardScreen(), mainScreen(1, "Acts", 1, 0, 0)));
    DisplayMain();
    EXPECT_TRUE(screenIs(boardScreen(), mainScreen(1, "Acts", 1, 0, 0)));
}

TEST(Menu, Highlight) {
    const struct {
        const char *name;
        Script keys;
        int highlighted;
    } cases[] = {
        {"first opening", [](Play &p) { p.press(keypad::SELECT); }, 1},
        {"Up from the first line", [](Play &p) { p.press(keypad::SELECT).press(keypad::UP); }, 5},
        {"Up then Down", [](Play &p) { p.press(keypad::SELECT).press(keypad::UP).press(keypad::DOWN); }, 1},
        {"Down four times", [](Play &p) { p.press(keypad::SELECT).times(keypad::DOWN, 4); }, 5},
        {"Down five times", [](Play &p) { p.press(keypad::SELECT).times(keypad::DOWN, 5); }, 1},
        {"Up held", [](Play &p) { p.press(keypad::SELECT).press(keypad::UP, 300); }, 5},
        {"other keys", [](Play &p) {
             p.press(keypad::SELECT).press(keypad::B).press(keypad::SELECT).press(keypad::START).press(keypad::RIGHT);
             p.press(keypad::LEFT).press(keypad::R).press(keypad::L).press(keypad::UP | keypad::DOWN);
         }, 1},
        {"kept after goto a book", [](Play &p) { p.goTo(1, 5).press(keypad::SELECT); }, 3},
        {"kept after Exit", [](Play &p) { p.menu(5).press(keypad::SELECT); }, 5},
        {"kept through a reset", [](Play &p) { p.menu(2).reset().press(keypad::SELECT); }, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Play play;
        c.keys(play);
        EXPECT_TRUE(screenIs(play.run(), menuScreen(c.highlighted)));
        EXPECT_EQ(options, c.highlighted);
    }
}

TEST(Menu, LineEffects) {
    const struct {
        const char *name;
        Script keys;
        Rows screen;
        int gameover;
    } cases[] = {
        {"start at NT", [](Play &p) { p.press(keypad::A).select("Daniel").menu(1); }, mainScreen(40, "Daniel", 2, 0, 0), 0},
        {"start at OT", [](Play &p) { p.menu(1).press(keypad::A).menu(2); }, mainScreen(1, "Acts", 2, 0, 0), 0},
        {"goto a book", [](Play &p) { p.goTo(1, 12); }, mainScreen(12, "Acts", 1, 0, 0), 0},
        {"goto a book, A at once", [](Play &p) { p.menu(1).goTo(40, 40); }, mainScreen(40, "Acts", 1, 0, 0), 0},
        {"view help, then Start", [](Play &p) { p.menu(4).press(keypad::START); }, mainScreen(1, "Acts", 1, 0, 0), 0},
        {"Exit", [](Play &p) { p.menu(1).press(keypad::A).menu(5); }, mainScreen(40, "Acts", 2, 0, 0), 0},
        {"start at NT after game over", [](Play &p) { p.goTo(1, 66).answer("Revelation").menu(1); },
         mainScreen(40, "Revelation", 1, 1, 10), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Play play;
        c.keys(play);
        EXPECT_TRUE(screenIs(play.run(), c.screen));
        EXPECT_EQ(gameover, c.gameover);
    }
}

// Start counts only when pressed alone, so the last press, Start with A, must leave the help
// screen up. Up and Down must not move the menu line either.
TEST(Menu, HelpIsLeftOnlyWithStart) {
    Play play;
    play.press(keypad::A).menu(4);
    play.press(keypad::A).press(keypad::B).press(keypad::SELECT).press(keypad::UP).press(keypad::DOWN).press(keypad::START | keypad::A);
    EXPECT_TRUE(screenIs(play.run(), helpScreen()));
    EXPECT_EQ(options, 4);
}

// Right and R add 10, Left and L subtract 10, but not past either end: 56 goes to 66 while 57
// stays, and 11 goes to 1 while 10 stays. Up and Down move by 1 and wrap, once per press however
// long it is held. Key 0 means no press.
TEST(Picker, Steps) {
    const struct {
        int from;
        uint16_t key;
        int reads, to;
    } cases[] = {
        {1, 0, 0, 1},          {56, keypad::RIGHT, 1, 66}, {57, keypad::RIGHT, 1, 57}, {56, keypad::R, 1, 66},
        {57, keypad::R, 1, 57},  {11, keypad::LEFT, 1, 1},   {10, keypad::LEFT, 1, 10},  {11, keypad::L, 1, 1},
        {10, keypad::L, 1, 10},  {65, keypad::UP, 1, 66},    {66, keypad::UP, 1, 1},     {2, keypad::DOWN, 1, 1},
        {1, keypad::DOWN, 1, 66}, {10, keypad::DOWN, 1, 9},  {5, keypad::SELECT, 1, 5},  {5, keypad::START, 1, 5},
        {5, keypad::UP | keypad::DOWN, 1, 5}, {5, keypad::UP, 300, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " key 0x" << std::hex << c.key);
        Play play;
        // The picker of a new game opens at 1, so steps count from there; 57 is reached with ten
        // Downs by way of 66.
        play.menu(3).pickerSteps(1, c.from);
        if (c.key) play.press(c.key, c.reads);
        EXPECT_TRUE(screenIs(play.run(), pickerScreen(c.to)));
        EXPECT_EQ(current_bk_no, c.to - 1);
    }
}

// B restores the position the picker opened with but does not close it; A does that. From 40, Up
// and two Rights reach 61, and B returns to 40.
TEST(Picker, BGoesBackToTheOpeningPosition) {
    auto opened = [] {
        Play play;
        play.press(keypad::A).select("Daniel").menu(1).menu(3);
        play.press(keypad::UP).press(keypad::RIGHT).press(keypad::RIGHT).press(keypad::B);
        return play;
    };
    Play stays = opened();
    EXPECT_TRUE(screenIs(stays.run(), pickerScreen(40)));

    Play leaves = opened();
    // Down and Left lead from 40 to 29; the second B must still return to 40.
    leaves.press(keypad::DOWN).press(keypad::LEFT).press(keypad::B).press(keypad::A);
    EXPECT_TRUE(screenIs(leaves.run(), mainScreen(40, "Daniel", 2, 0, 0)));
    EXPECT_EQ(books_guess_no, 3);
    EXPECT_EQ(gameover, 0);
}

TEST(WholeGame, SixtySixRightAnswersThenGameOverThenReset) {
    auto allRight = [] {
        Play play;
        // The names in bible follow the positions, so each one is the right answer where the game
        // stands by then.
        for (const char *name : bible) play.answer(name);
        return play;
    };
    Play over = allRight();
    EXPECT_TRUE(screenIs(over.run(), with(with(mainScreen(66, "Revelation", 1, 66, 660), correct("Revelation")),
                                          gameOverText())));
    EXPECT_EQ(gameover, 1);
    EXPECT_EQ(current_bk_no, 65);

    Play again = allRight();
    // reset() also sets Play's selected to 0; otherwise the steps to Genesis would be counted from
    // Revelation. Counters that survived the reset would show 67 right and 670 points.
    again.reset().answer("Genesis");
    EXPECT_TRUE(screenIs(again.run(), with(mainScreen(2, "Genesis", 1, 1, 10), correct("Genesis"))));
    EXPECT_EQ(gameover, 0);
}

}  // namespace
