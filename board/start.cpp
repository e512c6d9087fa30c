#include "start.h"

#include <new>

#include "game.h"
#include "keyscript.h"

namespace board {

void powerOn() {
    reset();
    new (&td) CTextDisp;
}

void runGame(KeySource &keys) {
    powerOn();
    setKeySource(&keys);
    try {
        Main();
    } catch (const ScriptEnd &) {
    }
    setKeySource(nullptr);
}

}  // namespace board
