// The figures of a kept game on the PC board: the journal's size, the time a start takes to
// replay it to the kept screen beyond the time of a fresh start, and the heap the replay takes.
#include "resume.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "games.h"
#include "heap.h"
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

double cpuSeconds(std::clock_t since) { return double(std::clock() - since) / CLOCKS_PER_SEC; }

struct Start {
    double seconds;
    size_t heap;  // the most the heap held beyond the kept bytes, handed over to the board
};

// From power-on to the first wait that asks for a press, resuming `kept`: the median of `runs`.
Start start(const std::vector<uint8_t> &kept, int runs) {
    std::vector<double> times;
    size_t heap = 0;
    for (int run = 0; run < runs; run++) {
        Memory store;
        store.bytes = kept;
        std::vector<uint8_t> bytes = kept;
        const std::vector<uint16_t> none;
        Tapper player(none);
        heap::resetPeak();
        const size_t before = heap::live();
        const std::clock_t begun = std::clock();
        player.keep(store, std::move(bytes));
        board::runGame(player);
        times.push_back(cpuSeconds(begun));
        heap = std::max(heap, heap::peak() - before);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], heap};
}

Start fresh;
int misses;

void line(const std::string &what, const std::string &value, const char *unit, const std::string &goal,
          const char *goalName, bool met, const std::string &more = "") {
    std::printf("  %-56s %11s %-6s  goal %9s %-22s %s%s\n", what.c_str(), value.c_str(), unit, goal.c_str(), goalName,
                met ? "met" : "MISSED", more.c_str());
    misses += !met;
}

std::string number(const char *format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Its resume time and journal; returns the resume time.
double figure(const char *what, const std::vector<uint16_t> &keys, double goalSeconds, int runs,
              bool heapFigure = false) {
    size_t kept = 0;
    const std::vector<uint8_t> journal = keptJournal(keys, &kept);
    const Start resumed = start(journal, runs);
    const double seconds = resumed.seconds - fresh.seconds;
    line(std::string("resume ") + what, number("%.1f", seconds * 1e3), "ms", number("%.0f", goalSeconds * 1e3),
         "(ms)", seconds <= goalSeconds);
    const size_t bound = sizeof board::journal::HEADER + 2 * kept;
    line("  its journal", std::to_string(journal.size()), "bytes", std::to_string(bound), "(2 bytes a press kept)",
         journal.size() <= bound,
         "  (" + std::to_string(kept) + " of " + std::to_string(keys.size()) + " presses kept)");
    if (heapFigure)
        std::printf("  %-56s %11zu %-6s  (no goal set; the kept bytes handed over, not copied)\n",
                    "  the board's heap beyond the kept bytes, at most", resumed.heap, "bytes");
    return seconds;
}

// The same presses played with no journal, in CPU seconds: the median of 3.
double played(const std::vector<uint16_t> &keys) {
    std::vector<double> times;
    for (int run = 0; run < 3; run++) {
        Tapper player(keys);
        const std::clock_t begun = std::clock();
        board::runGame(player);
        times.push_back(cpuSeconds(begun));
    }
    std::sort(times.begin(), times.end());
    return times[1];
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

int resumeFigures() {
    std::printf("A kept game on the PC board (CPU time by std::clock, the median of the starts shown, beyond a "
                "fresh start):\n");
    fresh = start({}, 7);
    figure("a whole game (7 starts)", games::wholeGame(), 0.05, 7);
    figure("after 100,000 random presses (7 starts)", games::randomTaps(100000), 1.0, 7);
    const std::vector<uint16_t> hints = games::hints(100000);
    const double hundred = figure("100,000 hints (3 starts)", hints, 1.0, 3, true);
    std::printf("  %-56s %11.2f %-6s  (no goal set; the game's own work is the rest)\n",
                "  that against playing its presses with no journal", hundred / (played(hints) - fresh.seconds),
                "times");
    const double million = figure("1,000,000 hints (1 start)", games::hints(1000000), 10.0, 1);
    std::printf("  %-56s %11.2f %-6s  (no goal set; 10 is linear)\n", "  that against 100,000 hints", million / hundred,
                "times");
    return misses;
}
