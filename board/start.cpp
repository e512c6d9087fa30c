// Power-on on the simulated board: what the start-up does on the cartridge.
#include "start.h"

#include <cstring>
#include <iterator>
#include <new>

#include "game.h"
#include "keyscript.h"

namespace board {
namespace {

// Work RAM holds garbage at power-on; so do the game's variables and the console's storage here.
constexpr unsigned char GARBAGE = 0xA5;

#define RANGE(v) Range{&(v), sizeof(v)}
const Range PROGRAM_MEMORY[] = {
    RANGE(current_bk_no), RANGE(books_guess_no), RANGE(guess_no), RANGE(guess_max), RANGE(correct_cnt),
    RANGE(score), RANGE(gameover), RANGE(showhint), RANGE(options), RANGE(a), RANGE(temp), RANGE(temp2),
    RANGE(menuitem), RANGE(strcomp), RANGE(loop), RANGE(td), RANGE(tdmem), RANGE(ptd),
};
#undef RANGE

}  // namespace

void powerOn() {
    reset();
    for (const Range &r : PROGRAM_MEMORY) std::memset(const_cast<void *>(r.at), GARBAGE, r.size);
    setProgramMemory(PROGRAM_MEMORY, std::size(PROGRAM_MEMORY));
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
