// The 30 x 20 characters a player sees, as the tests compare them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct Screen {
    static constexpr int COLUMNS = 30, ROWS = 20;
    // Each row as shown, trailing spaces dropped; a cell without a printable glyph reads '?'.
    std::array<std::string, ROWS> rows;

    const std::string &operator[](int row) const { return rows[row]; }
    // All rows, numbered, for failure messages.
    std::string dump() const;
};

// read16 answers 16-bit reads of video RAM at the console's addresses.
Screen decodeScreen(const std::function<uint16_t(uint32_t)> &read16, uint16_t verticalOffset);
