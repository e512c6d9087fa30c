// The figures of a kept game on the PC board: the journal's size, and the time a start takes to
// replay it to the kept screen, beyond the time of a fresh start.
#include "resume.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <ctime>
#include <vector>

#include "games.h"
#include "keyscript.h"
#include "presses.h"
#include "start.h"

namespace {

class Memory : public board::JournalStore {
public:
    std::vector<uint8_t> bytes;
    void append(const uint8_t *b, size_t size) override { bytes.insert(bytes.end(), b, b + size); }
    void cut(size_t size) override { bytes.resize(size); }
    void replace(const uint8_t *b, size_t size) override { bytes.assign(b, b + size); }
};

// Taps its keys, keeping them, and ends the game at the first wait once they are all pressed.
class Tapper : public board::Presses {
public:
    explicit Tapper(const std::vector<uint16_t> &keys) : keys_(keys) {}

private:
    void next() override {
        if (next_ == keys_.size()) throw ScriptEnd{};
        present(keys_[next_++]);
    }
    const std::vector<uint16_t> &keys_;
    size_t next_ = 0;
};

// CPU seconds from power-on to the first wait that asks for a press, resuming `kept`.
double startTime(const std::vector<uint8_t> &kept) {
    const std::vector<uint16_t> none;
    std::vector<double> times;
    for (int run = 0; run < 7; run++) {
        Memory store;
        Tapper player(none);
        const std::clock_t start = std::clock();
        player.keep(store, kept.data(), kept.size());
        board::runGame(player);
        times.push_back(double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void figure(const char *what, const std::vector<uint16_t> &keys, double goalSeconds, double fresh) {
    size_t kept = 0;
    const std::vector<uint8_t> journal = keptJournal(keys, &kept);
    const double resume = startTime(journal) - fresh;
    const size_t bound = sizeof board::journal::HEADER + 2 * kept;
    std::printf("  %-56s %11.1f %-6s  goal %9.0f %-22s %s\n", (std::string("resume ") + what).c_str(), resume * 1e3, "ms",
                goalSeconds * 1e3, "(ms)", resume <= goalSeconds ? "met" : "MISSED");
    std::printf("  %-56s %11zu %-6s  goal %9zu %-22s %s  (%zu of %zu presses kept)\n", "  its journal", journal.size(),
                "bytes", bound, "(2 bytes a press kept)", journal.size() <= bound ? "met" : "MISSED", kept, keys.size());
}

}  // namespace

std::vector<uint8_t> keptJournal(const std::vector<uint16_t> &keys, size_t *kept) {
    Memory store;
    Tapper player(keys);
    player.keep(store, nullptr, 0);
    board::runGame(player);
    if (kept) *kept = player.keptPresses();
    return store.bytes;
}

void resumeFigures() {
    std::printf("A kept game on the PC board (CPU time by std::clock, median of 7 starts, beyond a fresh start):\n");
    const double fresh = startTime({});
    figure("a whole game", games::wholeGame(), 0.05, fresh);
    figure("after 100,000 random presses", games::randomTaps(100000), 1.0, fresh);
}
