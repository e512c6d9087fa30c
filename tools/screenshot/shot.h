// Key scripts for screenshots of the cartridge, and its frames as PNG files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace shot {

// One frame to save: the presses that lead to it, in order, then the file name without ".png".
struct Shot {
    std::string name;
    std::vector<uint16_t> presses;  // key masks of keypad::, each pressed once
};

// Parses NAME:KEYS. KEYS is empty (the frame as it is) or steps joined by ',': each step one key
// name or several joined by '+' (held together), optionally followed by *COUNT.
// Key names: A B L R START SELECT UP DOWN LEFT RIGHT, in any case.
// Throws std::invalid_argument naming what is wrong.
Shot parseShot(const std::string &arg);

// The core's frame (red in the low byte, then green and blue; the top byte ignored) as 8-bit RGB
// rows, every pixel blown up to a scale x scale block.
std::vector<uint8_t> toRgb(const uint32_t *pixels, int width, int height, int scale);

// Writes 8-bit RGB rows as a PNG, the same bytes for the same pixels (no time or text chunks).
// Throws std::runtime_error when the file cannot be written.
void writePng(const std::string &path, const std::vector<uint8_t> &rgb, int width, int height);

}  // namespace shot
