// Power-on on the simulated board: what the start-up does on the cartridge.
#include "start.h"

#include <cstring>
#include <new>

#include "game.h"
#include "keyscript.h"

namespace board {
namespace {

// Work RAM holds garbage at power-on; so do the game's variables and the console's storage here.
constexpr unsigned char GARBAGE = 0xA5;

void garble(volatile void *at, std::size_t size) { std::memset(const_cast<void *>(at), GARBAGE, size); }

}  // namespace

void powerOn() {
    reset();
    for (int *v : {&current_bk_no, &books_guess_no, &guess_no, &guess_max, &correct_cnt, &score, &gameover, &showhint,
                   &options, &a, &temp, &temp2, &menuitem, &strcomp})
        garble(v, sizeof *v);
    garble(&loop, sizeof loop);
    garble(&td, sizeof td);
    garble(tdmem, sizeof tdmem);
    garble(&ptd, sizeof ptd);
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
