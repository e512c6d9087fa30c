// make bench's figures of a kept game on the PC board.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Prints them; returns how many miss their goal.
int resumeFigures();
// The journal a front end keeps once the game has been played with `keys`, and the presses kept in it.
std::vector<uint8_t> keptJournal(const std::vector<uint16_t> &keys, size_t *kept = nullptr);
