// Seeded random play on the cartridge in the emulator core, held against the rules model after
// every press.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "emu.h"
#include "press_maker.h"
#include "random_play.h"
#include "rules.h"

namespace {

using rules::Press;


// Keys change only between frames, and the game reads them thousands of times a frame: a stage
// of one read becomes a one-frame touch, and a long hold a proportionally longer one.
int framesFor(int reads) { return reads <= 1 ? 1 : std::min(2 + reads / 60, 52); }

// The press as the cartridge is given it, in frames, and as the model is told of it: every
// stage is seen by many reads.
struct Played {
    Press asSeen;
    std::array<int, 3> frames{};
};

Played onFrames(const Press &press) {
    Played p;
    p.asSeen = press;
    for (int s = 0; s < press.count; s++) {
        p.frames[s] = framesFor(press.stages[s].reads);
        p.asSeen.stages[s].reads = std::max(2, press.stages[s].reads);
    }
    return p;
}

std::string describe(const Played &p) {
    std::string out;
    for (int s = 0; s < p.asSeen.count; s++)
        out += (s ? ">" : "") + rules::describe(Press::tap(p.asSeen.stages[s].held)) + " f" + std::to_string(p.frames[s]);
    return out;
}

rules::Globals cartGlobals(const Cartridge &cart) {
    return {cart.global("current_bk_no"), cart.global("books_guess_no"), cart.global("guess_no"),
            cart.global("correct_cnt"),   cart.global("score"),          cart.global("gameover"),
            cart.global("options"),       cart.global("showhint"),       cart.global("guess_max"),
            cart.global("loop")};
}

class CartridgeRandomPlay : public testing::TestWithParam<uint32_t> {};

TEST_P(CartridgeRandomPlay, AgreesWithTheRules) {
    const int presses = 600;
    Cartridge cart;
    cart.boot(GetParam());
    rules::PressMaker maker(GetParam());
    rules::Rules model;
    std::vector<Played> history;
    Visits v;
    std::clock_t start = std::clock();

    std::string diff = model.mismatch(cartGlobals(cart), cart.screen().rows);
    for (int n = 0; n < presses && diff.empty(); n++) {
        Played p = onFrames(maker.next(model));
        history.push_back(p);
        const rules::View before = model.view();
        const rules::Globals was = model.globals();
        model.apply(p.asSeen);
        for (int s = 0; s < p.asSeen.count; s++) cart.hold(p.asSeen.stages[s].held, p.frames[s]);
        cart.release();
        cart.waitIdle();
        diff = model.mismatch(cartGlobals(cart), cart.screen().rows);
        v.record(model, before, was, p.asSeen);
    }
    if (!diff.empty()) {
        std::vector<std::string> shown;
        for (const Played &p : history) shown.push_back(describe(p));
        FAIL() << failureReport(GetParam(), shown, 40, diff, cart.screen());
    }

    const double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("seed %u: %d presses in %.1f s CPU; %s\n", GetParam(), presses, cpu, v.summary().c_str());
    RecordProperty("cpu_ms", int(cpu * 1000));
    EXPECT_GT(v.rights, 0);
    EXPECT_GT(v.menus, 0);
    EXPECT_GT(v.chords, 0);

    EXPECT_GE(cart.pc(), Cartridge::ROM_START);
    EXPECT_LT(cart.pc(), cart.romEnd()) << "still running the game from cartridge ROM";
    EXPECT_TRUE(cart.thumb());
    EXPECT_EQ(cart.errors(), std::vector<std::string>{});
}
INSTANTIATE_TEST_SUITE_P(Seeds, CartridgeRandomPlay, testing::Values(2001u, 2002u, 2003u, 2004u));

}  // namespace
