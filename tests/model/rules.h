// What the quiz ought to do, press by press, worked out from its rules alone.
// Knows nothing of the board or the game code, so any harness can hold it beside the game.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "memmap.h"

namespace rules {

// Key bits as in the key input register (where a cleared bit means held).
constexpr uint16_t A = 1 << 0, B = 1 << 1, SELECT = 1 << 2, START = 1 << 3, RIGHT = 1 << 4, LEFT = 1 << 5,
                   UP = 1 << 6, DOWN = 1 << 7, R = 1 << 8, L = 1 << 9, ALL_KEYS = 0x3FF;

constexpr int BOOKS = 66;
extern const char *const answers[BOOKS];  // canonical order
const char *choice(int index);             // the list the player scrolls, in byte order
const std::string &hintFor(int position);  // position index 0-65
const std::string &labelFor(int position);  // "1" .. "66"
int choiceFor(int position);               // choice index that answers it

// One press: up to three stages of held keys, one after the other, then every key released.
// `reads` is how many reads of the key register a stage lasts (at least 1); the game treats
// every count of 2 or more alike, so a harness that holds keys by frames may pass any number >= 2.
struct Press {
    struct Stage {
        uint16_t held;
        int reads;
    };
    std::array<Stage, 3> stages{};
    int count = 0;

    static Press tap(uint16_t held, int reads = 1);
    Press &then(uint16_t held, int reads = 1);
};
std::string describe(const Press &press);  // "A", "Up x300", "A+B>A", ...

enum class View { Title, Help, Main, Reset, Menu, Picker, MenuHelp };
const char *viewName(View view);

struct Globals {
    int current_bk_no, books_guess_no, guess_no, correct_cnt, score, gameover, options, showhint;
    int guess_max, loop;  // 3 and, whenever the game waits, the full debounce count 10000
};

constexpr int ROWS = hw::SCREEN_ROWS;
using Rows = std::array<std::string, ROWS>;  // visible rows, trailing spaces dropped

class Rules {
public:
    Rules();  // power-on: the title screen is waiting for Start

    // The game has been given `press` and left until it waits for a key again.
    void apply(const Press &press);

    View view() const { return view_; }
    const Globals &globals() const { return g_; }
    // True while the main loop sits in the release wait after a chord was let go at once:
    // the next key pressed alone is only waited out.
    bool swallowing() const { return wait_ == Wait::KeyUpChord; }
    // The screen while the game waits; rows whose bit is clear in knownRows() are not foretold.
    Rows rows() const;
    uint32_t knownRows() const;
    // "" when the game as observed agrees with the model, else what differs.
    std::string mismatch(const Globals &got, const Rows &gotRows) const;

private:
    // Poll: a key loop; PadUp: WaitPadup; KeyUp: WaitKey; KeyUpChord: the GetKey inside WaitKey.
    enum class Wait { Poll, PadUp, KeyUp, KeyUpChord };
    struct Drawn {
        int position, choice, guess, correct, score;
    };

    void feed(uint16_t held);
    void mainKey(int code);
    void dialogKey(int code);
    void enterMain();
    void redraw();
    void checkGuess();
    void clearMid();

    Globals g_;
    View view_ = View::Title;
    Wait wait_ = Wait::Poll;
    int pending_ = 0;  // key code waited out before a dialog acts on it
    int menuitem_ = 1, temp2_ = 0;
    Drawn drawn_{};
    std::array<std::string, 9> mid_;  // rows 6-14 of the main screen
};

}  // namespace rules
