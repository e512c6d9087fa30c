// The game's spine on the simulated board: start-up, main screen, keypad and the choice list.
#include <gtest/gtest.h>

#include <functional>

#include "play.h"

namespace {

// Play's constructor already queues the two Starts that leave the title and the help screen, so a
// Play with no further keys stops on the first main screen.
TEST(Spine, FirstMainScreen) {
    Play play;
    EXPECT_TRUE(screenIs(play.run(), mainScreen(1, "Acts", 1, 0, 0)));
    EXPECT_EQ(books_guess_no, 0);
    EXPECT_EQ(current_bk_no, 0);
    EXPECT_EQ(guess_no, 1);
    EXPECT_EQ(guess_max, 3);
    EXPECT_EQ(correct_cnt, 0);
    EXPECT_EQ(gameover, 0);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(options, 1);
    EXPECT_EQ(showhint, 0);
}

// Up and Down step by one and wrap at both ends of the 66 names. Right steps by 8 and goes to 0
// when that would pass 65 (57 gives 65, 58 gives 0), while Left stops at 0 instead of wrapping. R
// and L leave the choice alone here.
TEST(Spine, ChoiceListMoves) {
    const struct {
        int from;
        uint16_t key;
        int to;
    } cases[] = {
        {65, keypad::UP, 0},    {0, keypad::DOWN, 65},  {31, keypad::UP, 32},   {0, keypad::RIGHT, 8},
        {57, keypad::RIGHT, 65}, {58, keypad::RIGHT, 0}, {65, keypad::RIGHT, 0}, {9, keypad::LEFT, 1},
        {8, keypad::LEFT, 0},   {0, keypad::LEFT, 0},   {5, keypad::R, 5},      {5, keypad::L, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " key 0x" << std::hex << c.key);
        Play play;
        // The start is reached from index 0 the shorter way round, so 65 costs one Down and 31
        // costs 31 Ups. These calls only queue keys; nothing is played until run().
        play.selectIndex(c.from).press(c.key);
        Screen s = play.run();
        EXPECT_EQ(books_guess_no, c.to);
        // Moving through the list must not use up a guess, so the count stays at 1 for every case.
        EXPECT_TRUE(screenIs(s, mainScreen(1, bible_guess[c.to], 1, 0, 0)));
    }
}

// Each key is held for 500 reads and must act once: Up moves 0 to 1, not further. The last case
// shows that a release in between lets the same key act again.
TEST(Spine, HeldKeyActsOnce) {
    const struct {
        const char *name;
        std::function<void(Play &)> keys;
        int selected, guess;
    } cases[] = {
        {"Up", [](Play &p) { p.press(keypad::UP, 500); }, 1, 1},
        {"Right", [](Play &p) { p.press(keypad::RIGHT, 500); }, 8, 1},
        {"A", [](Play &p) { p.press(keypad::A, 500); }, 0, 2},
        {"Up twice", [](Play &p) { p.press(keypad::UP, 500).press(keypad::UP, 500); }, 2, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Play play;
        c.keys(play);
        play.run();
        EXPECT_EQ(books_guess_no, c.selected);
        EXPECT_EQ(guess_no, c.guess);
    }
}

// A chord does nothing by itself. If one of its keys stays down after the other is let go, that
// key then acts as if pressed alone: A+B followed by B gives the hint and leaves the guess count
// at 1.
TEST(Spine, TwoKeysAtOnce) {
    const struct {
        const char *name;
        std::function<void(Play &)> keys;
        Rows screen;
    } cases[] = {
        {"both let go", [](Play &p) { p.hold(keypad::UP | keypad::DOWN, 300); }, mainScreen(1, "Acts", 1, 0, 0)},
        {"Up still held", [](Play &p) { p.hold(keypad::UP | keypad::RIGHT, 200).press(keypad::UP, 50); },
         mainScreen(1, "Amos", 1, 0, 0)},
        {"Down still held", [](Play &p) { p.hold(keypad::UP | keypad::DOWN, 200).hold(keypad::DOWN, 50); },
         mainScreen(1, "Zephaniah", 1, 0, 0)},
        {"B still held", [](Play &p) { p.hold(keypad::A | keypad::B, 200).press(keypad::B, 50); },
         with(mainScreen(1, "Acts", 1, 0, 0), {{11, "Hint:"}, {12, "Starts with: G"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Play play;
        c.keys(play);
        EXPECT_TRUE(screenIs(play.run(), c.screen));
    }
}

// An empty script runs out while the title still waits for Start, which leaves the title on the
// board.
Screen titleScreen() {
    KeyScript none;
    board::runGame(none);
    return boardScreen();
}

TEST(Spine, PowerOnAfterAGameStartsAsTheFirst) {
    const Screen title = titleScreen();
    // Must be taken before the game below runs, as it is the state that the second power-on is
    // compared with.
    const board::State first = board::state();
    KeyScript game;
    game.press(keypad::START).press(keypad::START).press(keypad::A).press(keypad::DOWN).press(keypad::A);
    board::runGame(game);
    // Without this check the comparison below could pass merely because the game never left the
    // title.
    ASSERT_NE(boardScreen().rows, title.rows);
    EXPECT_EQ(titleScreen().rows, title.rows) << boardScreen().dump();
    // Relies on the titleScreen() call in the line above having just run the board again.
    EXPECT_TRUE(board::state() == first);
}

TEST(Spine, TitleAndHelpIgnoreOtherKeys) {
    auto others = [](KeyScript &k) {
        k.press(keypad::A).press(keypad::B).press(keypad::SELECT).press(keypad::UP).press(keypad::R).press(keypad::L);
        // Start held together with A and let go with it must not count as Start either.
        k.hold(keypad::START | keypad::A, 100);
    };
    const Screen title = titleScreen();
    KeyScript onTitle;
    others(onTitle);
    board::runGame(onTitle);
    EXPECT_EQ(boardScreen().rows, title.rows) << boardScreen().dump();

    KeyScript onHelp;
    onHelp.press(keypad::START);
    others(onHelp);
    board::runGame(onHelp);
    EXPECT_TRUE(screenIs(boardScreen(), helpScreen()));
}

// Raw readings are used because a KeyScript releases its keys before it ends, while the first two
// cases must run out with Start still down.
TEST(Spine, StartMovesOnOnlyAfterRelease) {
    const struct {
        const char *name;
        std::function<void(Readings &)> readings;
        Rows screen;
    } cases[] = {
        {"Start held on the title", [](Readings &r) { r.add(0, 100).add(keypad::START, 1000); }, {}},
        {"Start held on the help screen",
         [](Readings &r) { r.add(0, 100).add(keypad::START).add(0, 100).add(keypad::START, 1000); }, helpScreen()},
        {"Start released on the help screen",
         [](Readings &r) { r.add(0, 100).add(keypad::START).add(0, 100).add(keypad::START).add(0, 100); },
         mainScreen(1, "Acts", 1, 0, 0)},
    };
    const Screen title = titleScreen();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Readings readings;
        c.readings(readings);
        board::runGame(readings);
        // An empty Rows stands for the title, which is compared with the captured screen; screenIs
        // would take it to mean a blank one.
        if (c.screen.empty())
            EXPECT_EQ(boardScreen().rows, title.rows) << boardScreen().dump();
        else
            EXPECT_TRUE(screenIs(boardScreen(), c.screen));
    }
}

TEST(Spine, GetKeyNoWait) {
    board::powerOn();
    // A marker value: the calls that return 0 must leave it alone, and the one that returns a key
    // must set it to 0.
    a = 7;
    EXPECT_EQ(GetKeyNoWait(), 0) << "nothing held";
    EXPECT_EQ(a, 7);

    Readings chord;
    // Just one reading is supplied, so waiting for the chord's release would run out and make
    // callWith return false.
    chord.add(keypad::UP | keypad::DOWN);
    int code = -1;
    EXPECT_TRUE(callWith(chord, [&] { code = GetKeyNoWait(); }));
    EXPECT_EQ(code, 0) << "two keys";
    EXPECT_EQ(a, 7);

    Readings held;
    held.add(keypad::UP, 3).add(0);
    // Cleared first so that the 10000 expected below can only come from this call.
    loop = 0;
    EXPECT_TRUE(callWith(held, [&] { code = GetKeyNoWait(); }));
    EXPECT_EQ(code, 7);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(held.used(), 4u) << "returns only after the release";
    EXPECT_EQ(loop, 10000);
}

// Presses inside the release wait of the main loop, through two passes of MainLoop.
TEST(Spine, PressesInsideWaitKey) {
    const struct {
        const char *name;
        std::function<void(Readings &)> readings;
        int guess, selected;
    } cases[] = {
        // A released between GetKey's read and WaitKey's first read of the next pass must not
        // take the following press with it.
        {"release inside WaitKey keeps the next press",
         [](Readings &r) { r.add(0, 5).add(keypad::A, 2).add(0, 5).add(keypad::DOWN).add(0, 5); }, 2, 65},
        // Two keys still held after A and let go together: the next key alone only ends the wait.
        {"a chord inside WaitKey waits for a key alone",
         [](Readings &r) {
             r.add(0, 5).add(keypad::A).add(keypad::A | keypad::B, 3).add(0, 5).add(keypad::DOWN).add(0, 5);
             // The second pass acts on this Up and moves 0 to 1. Had Down acted instead of only
             // ending the wait, the selection would have gone to 65.
             r.add(keypad::UP).add(0, 5);
         },
         2, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Play play;
        // Leaves the game on the main screen with guess 1 and choice 0, from where MainLoop is
        // called directly.
        play.run();
        Readings readings;
        c.readings(readings);
        // Each pass needs a key to act on, so if one is lost the second pass uses up the readings
        // and callWith returns false.
        EXPECT_TRUE(callWith(readings, [] {
            MainLoop();
            MainLoop();
        })) << "a press was swallowed";
        EXPECT_EQ(guess_no, c.guess);
        EXPECT_EQ(books_guess_no, c.selected);
        DisplayMain();
        EXPECT_EQ(boardScreen()[5], bible_guess[c.selected]);
    }
}

}  // namespace
