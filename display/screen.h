// The screen reader: the 30 x 20 characters a player sees, decoded from the map ring and the
// vertical offset of any console's memory (the simulated board's, the emulator core's).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "memmap.h"

struct Screen {
    static constexpr int COLUMNS = hw::SCREEN_COLUMNS, ROWS = hw::SCREEN_ROWS;
    // Each row as shown, trailing spaces dropped; a cell without a printable ASCII character reads '?'.
    std::array<std::string, ROWS> rows;

    const std::string &operator[](int row) const { return rows[row]; }
    // Row `row` padded with spaces to the full 30 columns.
    std::string padded(int row) const { return rows[row] + std::string(COLUMNS - rows[row].size(), ' '); }
    // All rows, numbered, for failure messages.
    std::string dump() const;
};

// read16 answers 16-bit reads of video RAM at the console's addresses; verticalOffset is
// background 2's vertical offset register.
Screen decodeScreen(const std::function<uint16_t(uint32_t)> &read16, uint16_t verticalOffset);
