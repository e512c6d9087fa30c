// Games to keep and resume: a whole game as a player plays it, and a long run of random taps.
#pragma once
#include <cstdint>
#include <vector>

namespace games {

// The title, the help, then all 66 positions: five list moves there and back, the shortest way to
// the answer, a hint at every fourth position, a wrong answer at every third and the answer
// revealed at every ninth; about a thousand presses, each a key.
std::vector<uint16_t> wholeGame();
// `count` keys at random (seeded), after the title and the help.
std::vector<uint16_t> randomTaps(long count, uint32_t seed = 1);
// `count` hints (B) after the title and the help: each costs a point, so no press is ever cut from
// the journal, the longest journal for its presses that a player keeps.
std::vector<uint16_t> hints(long count);

}  // namespace games
