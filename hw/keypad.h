// The key input register's bits: 0 = held. The one key table outside the tests' rules model.
#pragma once
#include <stdint.h>

namespace keypad {

enum : uint16_t {
    A = 1 << 0, B = 1 << 1, SELECT = 1 << 2, START = 1 << 3, RIGHT = 1 << 4,
    LEFT = 1 << 5, UP = 1 << 6, DOWN = 1 << 7, R = 1 << 8, L = 1 << 9,
};

// The register's reading with no key held.
constexpr uint16_t ALL_RELEASED = 0x3FF;

// Each key's name, as scripts and pages spell it, in bit order.
struct Named {
    const char *name;
    uint16_t bit;
};
inline constexpr Named NAMES[] = {
    {"A", A},       {"B", B},       {"SELECT", SELECT}, {"START", START}, {"RIGHT", RIGHT},
    {"LEFT", LEFT}, {"UP", UP},     {"DOWN", DOWN},     {"R", R},         {"L", L},
};

// The reading with exactly `keys` held.
constexpr uint16_t holding(uint16_t keys) { return ALL_RELEASED & ~keys; }

}  // namespace keypad
