// Seeded random play on the PC board, held against the rules model after every press.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "game.h"
#include "keyscript.h"
#include "start.h"
#include "view.h"
#include "press_maker.h"
#include "random_play.h"
#include "rules.h"

namespace {

using rules::Press;

rules::Globals gameGlobals() {
    return {current_bk_no, books_guess_no, guess_no, correct_cnt, score, gameover, options, showhint, guess_max, loop};
}

// Presents one press each time the game waits for a key, after checking the game against the model.
class Player : public board::Presses {
public:
    Player(uint32_t seed, long presses) : seed_(seed), presses_(presses), maker_(seed) {}

    // Where the first disagreement was, with the presses that led to it; "" if none.
    const std::string &failure() const { return failure_; }
    long presses() const { return long(history_.size()); }
    const Visits &visits() const { return visits_; }
    // How many presses of the history a failure report lists, from the end.
    void setShown(long shown) { shown_ = shown; }

private:
    void next() override {
        check();
        if (long(history_.size()) == presses_) throw ScriptEnd{};
        const Press press = maker_.next(model_);
        history_.push_back(press);
        step(press);
        for (int s = 0; s < press.count; s++) present(press.stages[s].held, press.stages[s].reads);
    }

    void step(const Press &press) {
        const rules::View before = model_.view();
        const rules::Globals was = model_.globals();
        model_.apply(press);
        visits_.record(model_, before, was, press);
    }

    void check() {
        Screen screen = boardScreen();
        std::string diff = model_.mismatch(gameGlobals(), screen.rows);
        if (diff.empty()) return;
        std::vector<std::string> shown;
        for (const Press &press : history_) shown.push_back(rules::describe(press));
        failure_ = failureReport(seed_, shown, shown_, diff, screen);
        throw ScriptEnd{};
    }

    uint32_t seed_;
    long presses_, shown_ = 1 << 30;
    rules::PressMaker maker_;
    rules::Rules model_;
    std::vector<Press> history_;
    std::string failure_;
    Visits visits_;
};

class LongRun : public testing::TestWithParam<uint32_t> {};

// Eight runs of 125,000 presses: a million in all.
TEST_P(LongRun, AgreesWithTheRules) {
    const long presses = 125000;
    Player player(GetParam(), presses);
    player.setShown(60);
    std::clock_t start = std::clock();
    board::runGame(player);
    double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
    ASSERT_TRUE(player.failure().empty()) << player.failure();
    ASSERT_EQ(player.presses(), presses);
    const Visits &v = player.visits();
    std::printf("seed %u: %ld presses in %.2f s CPU (%.0f presses/s); %s\n", GetParam(), presses, cpu, presses / cpu,
                v.summary().c_str());
    RecordProperty("cpu_ms", int(cpu * 1000));
    EXPECT_GT(v.rights, 0);
    EXPECT_GT(v.hints, 0);
    EXPECT_GT(v.gameOvers, 0);
    EXPECT_GT(v.restarts, 0);
    EXPECT_GT(v.pickers, 0);
    EXPECT_GT(v.helps, 0);
    EXPECT_GT(v.swallows, 0);
}
INSTANTIATE_TEST_SUITE_P(RandomPlay, LongRun, testing::Range(1u, 9u));

class ShortRun : public testing::TestWithParam<uint32_t> {};

// Short runs whose failure lists every press from power-on.
TEST_P(ShortRun, AgreesWithTheRules) {
    Player player(GetParam(), 1500);
    board::runGame(player);
    EXPECT_TRUE(player.failure().empty()) << player.failure();
}
INSTANTIATE_TEST_SUITE_P(RandomPlay, ShortRun, testing::Range(1000u, 1016u));

}  // namespace
