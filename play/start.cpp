// Power-on on the simulated board: what the start-up does on the cartridge.
#include "start.h"

#include <cstring>

#include "game.h"
#include "keyscript.h"

// The linker's bounds of the sections that hw.h's HW_DATA and HW_BSS name, and of the program's
// constructors, which the build gathers apart from the PC's own (cmake/constructors.cmake).
extern "C" char __start_tolvane_data[], __stop_tolvane_data[], __start_tolvane_bss[], __stop_tolvane_bss[];
using Constructor = void (*)();
extern "C" const Constructor __start_tolvane_ctors[], __stop_tolvane_ctors[];

namespace board {
namespace {

// Work RAM holds garbage at power-on.
constexpr unsigned char GARBAGE = 0xA5;

Range data() { return {__start_tolvane_data, static_cast<std::size_t>(__stop_tolvane_data - __start_tolvane_data)}; }
Range bss() { return {__start_tolvane_bss, static_cast<std::size_t>(__stop_tolvane_bss - __start_tolvane_bss)}; }

// The variables' first values, as the image holds them: taken while the program starts, before
// any of it runs.
const std::vector<unsigned char> FIRST_VALUES(__start_tolvane_data, __stop_tolvane_data);

}  // namespace

const std::vector<Range> &gameMemory() {
    static const std::vector<Range> ranges = {data(), bss()};
    return ranges;
}

void powerOn() {
    reset();
    std::memcpy(data().at, FIRST_VALUES.data(), FIRST_VALUES.size());
    std::memset(bss().at, GARBAGE, bss().size);
    setProgramMemory(gameMemory().data(), gameMemory().size());
    for (const Constructor *c = __start_tolvane_ctors; c != __stop_tolvane_ctors; c++) (*c)();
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
