// The game's spine on the simulated board: start-up, main screen, keypad and the choice list.
#include <gtest/gtest.h>

#include <functional>

#include "play.h"

namespace {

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

TEST(Spine, ChoiceListMoves) {
    const struct {
        int from;
        uint16_t key;
        int to;
    } cases[] = {
        {65, keys::UP, 0},    {0, keys::DOWN, 65},  {31, keys::UP, 32},   {0, keys::RIGHT, 8},
        {57, keys::RIGHT, 65}, {58, keys::RIGHT, 0}, {65, keys::RIGHT, 0}, {9, keys::LEFT, 1},
        {8, keys::LEFT, 0},   {0, keys::LEFT, 0},   {5, keys::R, 5},      {5, keys::L, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " key 0x" << std::hex << c.key);
        Play play;
        play.selectIndex(c.from).press(c.key);
        Screen s = play.run();
        EXPECT_EQ(books_guess_no, c.to);
        EXPECT_TRUE(screenIs(s, mainScreen(1, bible_guess[c.to], 1, 0, 0)));
    }
}

TEST(Spine, HeldKeyActsOnce) {
    const struct {
        const char *name;
        std::function<void(Play &)> keys;
        int selected, guess;
    } cases[] = {
        {"Up", [](Play &p) { p.press(keys::UP, 500); }, 1, 1},
        {"Right", [](Play &p) { p.press(keys::RIGHT, 500); }, 8, 1},
        {"A", [](Play &p) { p.press(keys::A, 500); }, 0, 2},
        {"Up twice", [](Play &p) { p.press(keys::UP, 500).press(keys::UP, 500); }, 2, 1},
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

TEST(Spine, TwoKeysAtOnce) {
    const struct {
        const char *name;
        std::function<void(Play &)> keys;
        Rows screen;
    } cases[] = {
        {"both let go", [](Play &p) { p.hold(keys::UP | keys::DOWN, 300); }, mainScreen(1, "Acts", 1, 0, 0)},
        {"Up still held", [](Play &p) { p.hold(keys::UP | keys::RIGHT, 200).press(keys::UP, 50); },
         mainScreen(1, "Amos", 1, 0, 0)},
        {"Down still held", [](Play &p) { p.hold(keys::UP | keys::DOWN, 200).hold(keys::DOWN, 50); },
         mainScreen(1, "Zephaniah", 1, 0, 0)},
        {"B still held", [](Play &p) { p.hold(keys::A | keys::B, 200).press(keys::B, 50); },
         with(mainScreen(1, "Acts", 1, 0, 0), {{11, "Hint:"}, {12, "Starts with: G"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Play play;
        c.keys(play);
        EXPECT_TRUE(screenIs(play.run(), c.screen));
    }
}

Screen titleScreen() {
    KeyScript none;
    runGame(none);
    return hostScreen();
}

TEST(Spine, TitleAndHelpIgnoreOtherKeys) {
    auto others = [](KeyScript &k) {
        k.press(keys::A).press(keys::B).press(keys::SELECT).press(keys::UP).press(keys::R).press(keys::L);
        k.hold(keys::START | keys::A, 100);
    };
    const Screen title = titleScreen();
    KeyScript onTitle;
    others(onTitle);
    runGame(onTitle);
    EXPECT_EQ(hostScreen().rows, title.rows) << hostScreen().dump();

    KeyScript onHelp;
    onHelp.press(keys::START);
    others(onHelp);
    runGame(onHelp);
    EXPECT_TRUE(screenIs(hostScreen(), helpScreen()));
}

TEST(Spine, StartMovesOnOnlyAfterRelease) {
    const Screen title = titleScreen();
    Readings titleHeld;
    titleHeld.add(0, 100).add(keys::START, 1000);
    runGame(titleHeld);
    EXPECT_EQ(hostScreen().rows, title.rows) << hostScreen().dump();

    Readings helpHeld;
    helpHeld.add(0, 100).add(keys::START).add(0, 100).add(keys::START, 1000);
    runGame(helpHeld);
    EXPECT_TRUE(screenIs(hostScreen(), helpScreen()));

    Readings released;
    released.add(0, 100).add(keys::START).add(0, 100).add(keys::START).add(0, 100);
    runGame(released);
    EXPECT_TRUE(screenIs(hostScreen(), mainScreen(1, "Acts", 1, 0, 0)));
}

TEST(Spine, GetKeyNoWait) {
    powerOn();
    a = 7;
    EXPECT_EQ(GetKeyNoWait(), 0) << "nothing held";
    EXPECT_EQ(a, 7);

    Readings chord;
    chord.add(keys::UP | keys::DOWN);
    int code = -1;
    EXPECT_TRUE(callWith(chord, [&] { code = GetKeyNoWait(); }));
    EXPECT_EQ(code, 0) << "two keys";
    EXPECT_EQ(a, 7);

    Readings held;
    held.add(keys::UP, 3).add(0);
    loop = 0;
    EXPECT_TRUE(callWith(held, [&] { code = GetKeyNoWait(); }));
    EXPECT_EQ(code, 7);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(held.used(), 4u) << "returns only after the release";
    EXPECT_EQ(loop, 10000);
}

// A released between GetKey's read and WaitKey's first read of the next pass must not take the
// following press with it.
TEST(Spine, ReleaseInsideWaitKeyKeepsTheNextPress) {
    Play play;
    play.run();
    Readings r;
    r.add(0, 5).add(keys::A, 2).add(0, 5).add(keys::DOWN).add(0, 5);
    EXPECT_TRUE(callWith(r, [] {
        MainLoop();
        EXPECT_EQ(guess_no, 2);
        MainLoop();
    })) << "the Down press was swallowed";
    EXPECT_EQ(books_guess_no, 65);
    DisplayMain();
    EXPECT_EQ(hostScreen()[5], "Zephaniah");
}

// Two keys still held after A and let go together: the next key alone only ends the wait.
TEST(Spine, ChordInsideWaitKeyWaitsForAKeyAlone) {
    Play play;
    play.run();
    Readings r;
    r.add(0, 5).add(keys::A).add(keys::A | keys::B, 3).add(0, 5).add(keys::DOWN).add(0, 5).add(keys::UP).add(0, 5);
    EXPECT_TRUE(callWith(r, [] {
        MainLoop();
        MainLoop();
    }));
    EXPECT_EQ(books_guess_no, 1);
}

}  // namespace
