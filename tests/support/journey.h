// One game through every kind of screen, step by step, with the rows each step leaves: played on
// the web page by its tests (handed over by web-fixtures) and on the PC board and the cartridge by
// the picture test.
#pragma once
#include <string>
#include <vector>

#include "expected_screens.h"
#include "shot.h"

struct JourneyStep {
    const char *what;
    // Presses in tolvane-shot's KEYS form: "UP*12,A".
    const char *keys;
    Rows rows;
    // False: only the rows named are checked (the title's contact lines are not fixed).
    bool wholeScreen;
    // The picture is compared with the cartridge's in the browser.
    bool picture;

    std::vector<uint16_t> presses() const { return shot::parseShot(std::string("step:") + keys).presses; }
};

inline std::vector<JourneyStep> journey() {
    const Rows main3 = mainScreen(3, "Genesis", 1, 1, 4);
    return {
        {"title", "", titleBlock(), false, true},
        {"help", "START", helpScreen(), true, true},
        {"main screen", "START", mainScreen(1, "Acts", 1, 0, 0), true, true},
        {"a right answer", "UP*12,A", with(mainScreen(2, "Genesis", 1, 1, 10), correct("Genesis")), true, false},
        {"a wrong answer", "A", with(mainScreen(2, "Genesis", 2, 1, 10), sorry), true, false},
        {"the third wrong answer shows the right one", "A,A", with(mainScreen(3, "Genesis", 1, 1, 5), nope("Exodus")),
         true, true},
        {"a hint", "B", with(mainScreen(3, "Genesis", 1, 1, 5), hint("L")), true, true},
        {"the hint charged at the next redraw", "R", with(main3, hint("L")), true, false},
        {"the reset dialog", "START", with(main3, resetQuestion), true, false},
        {"reset cancelled", "B", main3, true, false},
        {"the menu", "SELECT", menuScreen(1), true, true},
        {"the menu wraps upwards", "UP", menuScreen(5), true, false},
        {"the picker", "DOWN*3,A", pickerScreen(3), true, true},
        {"R steps ten on", "R", pickerScreen(13), true, false},
        {"L steps ten back", "L", pickerScreen(3), true, false},
        {"Down wraps from 1 to 66", "DOWN*3", pickerScreen(66), true, false},
        {"the picker left with A", "A", mainScreen(66, "Genesis", 1, 1, 4), true, false},
        {"reset", "START,A", mainScreen(1, "Acts", 1, 0, 0), true, false},
    };
}
