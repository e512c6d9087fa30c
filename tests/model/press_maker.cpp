// Seeded random presses for random play: single keys, chords, long holds.
#include "press_maker.h"

#include <array>
#include <deque>

namespace rules {
namespace {

// Follows the same rules as the direction keys in Rules::mainKey and has to change with them, or
// the distances built on it go wrong. A jump past either end lands on 0 instead of carrying over:
// Right takes 57 to 65, but 58 to 0.
int step(int choice, int move) {
    switch (move) {
    case 0: return choice > 57 ? 0 : choice + 8;  // Right
    case 1: return choice <= 8 ? 0 : choice - 8;  // Left
    case 2: return choice > 64 ? 0 : choice + 1;  // Up
    default: return choice <= 0 ? 65 : choice - 1;  // Down
    }
}
const uint16_t MOVE_KEYS[4] = {RIGHT, LEFT, UP, DOWN};

// Fewest direction presses from one choice to another.
struct Distances {
    std::array<std::array<int, BOOKS>, BOOKS> d;
    Distances() {
        for (int from = 0; from < BOOKS; from++) {
            d[from].fill(-1);
            d[from][from] = 0;
            std::deque<int> queue{from};
            while (!queue.empty()) {
                int x = queue.front();
                queue.pop_front();
                for (int m = 0; m < 4; m++) {
                    int y = step(x, m);
                    // The search is breadth first, so the first arrival at y is by a shortest way
                    // and later ones are ignored. Up alone runs through the whole list, so no -1
                    // is left at the end.
                    if (d[from][y] < 0) d[from][y] = d[from][x] + 1, queue.push_back(y);
                }
            }
        }
    }
};

// Tries the four keys and keeps the one that lands nearest the target, the earlier key on a tie.
// It returns a direction even when from equals to, so mainIntent tests for that first.
uint16_t towards(int from, int to) {
    static const Distances dist;
    int best = 0;
    for (int m = 1; m < 4; m++)
        if (dist.d[step(from, m)][to] < dist.d[step(from, best)][to]) best = m;
    return MOVE_KEYS[best];
}

}  // namespace

Press PressMaker::next(const Rules &model) { return shape(intent(model)); }

uint16_t PressMaker::intent(const Rules &model) {
    switch (model.view()) {
    case View::Title:
    case View::Help:
    case View::MenuHelp:
        return chance(50) ? START : anyKey();
    case View::Reset:
        // A later chance is drawn only when the earlier ones fail: 30% A, then 55% of the
        // remaining 70%, which is 38.5% B, and a random key for the rest.
        return chance(30) ? A : chance(55) ? B : anyKey();
    case View::Menu:
        return chance(35) ? A : chance(75) ? (chance(50) ? UP : DOWN) : anyKey();
    case View::Picker: {
        static const uint16_t steps[6] = {RIGHT, R, LEFT, L, UP, DOWN};
        return chance(15) ? A : chance(10) ? B : chance(80) ? steps[below(6)] : anyKey();
    }
    case View::Main:
        break;
    }
    return mainIntent(model);
}

uint16_t PressMaker::mainIntent(const Rules &model) {
    const Globals &g = model.globals();
    // The mode is kept between calls and drawn again on about one main screen press in a hundred;
    // the draw may give the same mode.
    if (chance(1)) {
        static const Mode modes[10] = {Mode::Wander, Mode::Wander, Mode::Wander, Mode::Steer, Mode::Steer,
                                       Mode::Steer, Mode::Steer, Mode::Rush, Mode::Rush, Mode::Rush};
        mode_ = modes[below(10)];
    }
    // Resets come often enough to leave a finished game, rarely enough to let one finish.
    if (below(1000) < (g.gameover ? 100 : mode_ == Mode::Wander ? 20 : 3)) return START;
    if (below(1000) < (mode_ == Mode::Wander ? 40 : 12)) return SELECT;
    switch (mode_) {
    case Mode::Wander:
        return anyKey();
    case Mode::Rush:
        return chance(60) ? A : chance(10) ? B : anyKey();
    case Mode::Steer:
        if (chance(3)) return B;
        if (chance(10)) return anyKey();
        // Rules::redraw has capped current_bk_no at 65 by now, even after the last answer, so the
        // lookup stays within the table.
        int target = choiceFor(g.current_bk_no);
        return g.books_guess_no == target ? A : towards(g.books_guess_no, target);
    }
    return anyKey();
}

// The key pressed alone, held long, or in company of others.
Press PressMaker::shape(uint16_t key) {
    auto longReads = [&] { return 2 + below(chance(70) ? 20 : 3000); };
    auto shortReads = [&] { return chance(80) ? 1 : longReads(); };
    // The second key must differ from the first, or key | other would be a single key and not a
    // chord.
    uint16_t other = anyKey();
    while (other == key) other = anyKey();
    int kind = below(100);
    if (kind < 72) return Press::tap(key);
    if (kind < 80) return Press::tap(key, longReads());
    if (kind < 85) {
        uint16_t chord = key | other;
        if (chance(25)) chord |= anyKey();
        return Press::tap(chord, shortReads());
    }
    if (kind < 90) return Press::tap(key | other, shortReads()).then(key, shortReads());
    if (kind < 94) return Press::tap(key, shortReads()).then(key | other, shortReads());
    if (kind < 98) return Press::tap(other, shortReads()).then(key | other, shortReads()).then(key, shortReads());
    // One key let go at the moment the next is pressed.
    return Press::tap(other, shortReads()).then(key, shortReads());
}

}  // namespace rules
