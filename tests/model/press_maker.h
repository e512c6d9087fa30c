// Seeded random presses, weighted by what the model says the game is showing, so that a run
// reaches right answers, game over, resets, the menu, the picker and the help screens.
#pragma once
#include <cstdint>
#include <random>

#include "rules.h"

namespace rules {

class PressMaker {
public:
    explicit PressMaker(uint32_t seed) : rng_(seed) {}
    // The next press for a game in the state `model` describes.
    Press next(const Rules &model);

private:
    enum class Mode { Wander, Steer, Rush };

    int below(int n) { return int(rng_() % uint32_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    uint16_t anyKey() { return uint16_t(1 << below(10)); }
    uint16_t intent(const Rules &model);
    uint16_t mainIntent(const Rules &model);
    Press shape(uint16_t key);

    std::mt19937 rng_;
    Mode mode_ = Mode::Steer;
};

}  // namespace rules
