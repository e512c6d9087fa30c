// Random play against the rules model, shared by the PC-board and cartridge runs: what a run
// visited, and the report of the first disagreement.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "rules.h"
#include "screen.h"

struct Visits {
    long rights = 0, hints = 0, gameOvers = 0, restarts = 0, resets = 0, menus = 0, pickers = 0, helps = 0,
         chords = 0, swallows = 0;

    // Counts what `press` did, from the model's state before it and the model now.
    void record(const rules::Rules &model, rules::View before, const rules::Globals &was, const rules::Press &press) {
        const rules::Globals &now = model.globals();
        const rules::View after = model.view();
        rights += now.correct_cnt > was.correct_cnt;
        hints += now.showhint && after == rules::View::Main;
        gameOvers += now.gameover > was.gameover;
        restarts += was.gameover > now.gameover;
        resets += before == rules::View::Reset && after == rules::View::Main;
        swallows += model.swallowing();
        chords += press.count > 1 || (press.stages[0].held & (press.stages[0].held - 1));
        if (after != before) {
            menus += after == rules::View::Menu;
            pickers += after == rules::View::Picker;
            helps += after == rules::View::MenuHelp;
        }
    }

    std::string summary() const {
        char text[256];
        std::snprintf(text, sizeof text,
                      "%ld right answers, %ld hints, %ld games over, %ld restarts, %ld resets, %ld menus, %ld pickers, "
                      "%ld help screens, %ld chords or stages, %ld swallowed",
                      rights, hints, gameOvers, restarts, resets, menus, pickers, helps, chords, swallows);
        return text;
    }
};

// The seed, the last `shown` of the presses so far (as described), what differs and the screen.
inline std::string failureReport(uint32_t seed, const std::vector<std::string> &presses, long shown,
                                 const std::string &diff, const Screen &screen) {
    const long count = static_cast<long>(presses.size());
    std::string out = "seed " + std::to_string(seed) + ", after press " + std::to_string(count) + "\npresses";
    const long from = count > shown ? count - shown : 0;
    if (from > 0) out += " (the last " + std::to_string(shown) + ")";
    out += ":";
    for (long i = from; i < count; i++)
        out += (i % 10 == from % 10 ? "\n  " : ", ") + std::to_string(i + 1) + ":" + presses[i];
    return out + "\n" + diff + "the game's screen:\n" + screen.dump();
}
