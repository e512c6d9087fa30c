/*
 * Builds the lists of key masks that play a game from its start, each opening with two START
 * presses. The whole game is planned against a model of the selection list: it finds each answer's
 * index, searches for the shortest run of moves to it and carries the selection on to the next
 * position. The random and hint runs need no model.
 */
#include "games.h"

#include <array>
#include <deque>
#include <string>

#include "game.h"
#include "keypad.h"

namespace games {
namespace {

// Where a list move takes the selection: Up one on, Down one back, Right eight on, Left eight back.
int moved(int choice, uint16_t key) {
    switch (key) {
    case keypad::UP: return choice == 65 ? 0 : choice + 1;
    case keypad::DOWN: return choice == 0 ? 65 : choice - 1;
    // 57 + 8 = 65 is the last jump that fits; from 58 on the move lands on 0, whatever the
    // overshoot.
    case keypad::RIGHT: return choice > 57 ? 0 : choice + 8;
    default: return choice <= 8 ? 0 : choice - 8;
    }
}
constexpr uint16_t MOVES[] = {keypad::UP, keypad::DOWN, keypad::RIGHT, keypad::LEFT};

// The fewest moves from one choice to another, found breadth first.
std::vector<uint16_t> way(int from, int to) {
    std::array<int, 66> before;
    std::array<uint16_t, 66> by;
    // -1 marks a choice not yet reached; from is its own predecessor, so the search never enters
    // it again.
    before.fill(-1);
    before[from] = from;
    std::deque<int> queue{from};
    while (!queue.empty()) {
        const int at = queue.front();
        queue.pop_front();
        for (uint16_t key : MOVES) {
            const int next = moved(at, key);
            if (before[next] < 0) before[next] = at, by[next] = key, queue.push_back(next);
        }
    }
    std::vector<uint16_t> keys;
    // Walks back from the target, so each key goes in front. Up alone cycles through all 66
    // choices, so every target has been reached; from == to gives no keys.
    for (int at = to; at != from; at = before[at]) keys.insert(keys.begin(), by[at]);
    return keys;
}

int choiceOf(const char *name) {
    for (int i = 0; i < 66; i++)
        if (std::string(bible_guess[i]) == name) return i;
    return 0;
}

}  // namespace

std::vector<uint16_t> wholeGame() {
    std::vector<uint16_t> keys = {keypad::START, keypad::START};
    int choice = 0;
    auto go = [&](int to) {
        for (uint16_t key : way(choice, to)) keys.push_back(key);
        choice = to;
    };
    for (int position = 0; position < 66; position++) {
        for (int i = 0; i < 5; i++) keys.push_back(keypad::UP);
        // Undoes the five Ups even across the end (63 goes to 2 and back), so choice still holds.
        for (int i = 0; i < 5; i++) keys.push_back(keypad::DOWN);
        if (position % 4 == 1) keys.push_back(keypad::B);
        const int answer = choiceOf(bible[position]);
        if (position % 9 == 8) {
            go(answer == 0 ? 1 : answer - 1);
            for (int i = 0; i < 3; i++) keys.push_back(keypad::A);
            continue;
        }
        if (position % 3 == 2) {
            go(answer == 65 ? 64 : answer + 1);
            keys.push_back(keypad::A);
        }
        go(answer);
        keys.push_back(keypad::A);
    }
    return keys;
}

std::vector<uint16_t> randomTaps(long count, uint32_t seed) {
    std::vector<uint16_t> keys = {keypad::START, keypad::START};
    uint32_t x = seed;
    for (long i = 0; i < count; i++) {
        x = x * 1664525u + 1013904223u;
        keys.push_back(keypad::NAMES[(x >> 16) % std::size(keypad::NAMES)].bit);
    }
    return keys;
}

std::vector<uint16_t> hints(long count) {
    std::vector<uint16_t> keys = {keypad::START, keypad::START};
    keys.insert(keys.end(), count, keypad::B);
    return keys;
}

}  // namespace games
