/*
 * Presses Start twice from power-on and checks four rows of the main screen that the game then
 * shows.
 */
#include <gtest/gtest.h>

#include "game.h"
#include "keyscript.h"

TEST(Smoke, FirstMainScreen) {
    KeyScript keys;
    keys.press(keys::START).press(keys::START);
    runGame(keys);
    Screen s = hostScreen();
    EXPECT_EQ(s[0], "     Tolvane") << s.dump();
    EXPECT_EQ(s[3], "Enter Book #: 1") << s.dump();
    EXPECT_EQ(s[5], "Acts");
    EXPECT_EQ(s[19], "by:Brannoch");
}
