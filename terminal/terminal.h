// The player's hold on its terminal: raw keys, alternate screen, hidden cursor, key reports;
// letting go of it while stopped (Ctrl-Z) and putting everything back on every way out (return,
// exit, any signal that ends the process, uncaught exception).
#pragma once
#include <string>

namespace term {

struct Size {
    int columns, rows;
};

// Takes over the terminal on standard input and output: raw keys, and `enter` written (`leave`
// on the way out). Drawn: standard error is kept aside while the terminal is held (when it is the
// terminal) and shown after restore(); and where the terminal is `ansi`, the keyboard protocol is
// asked for. Throws std::runtime_error on failure.
void start(const std::string &enter, const std::string &leave, bool drawn, bool ansi);
// What the terminal has answered to the queries start() sent. Where it knows the progressive
// keyboard protocol, it reports presses, repeats and releases of every key from then on, whenever
// the player holds it.
void replied(bool keyboardFlags, bool deviceAttributes);
// Puts the terminal back as start() found it, on the way out: every signal stays blocked until
// the process ends. Safe to call again and from a signal handler; only the first call restores.
void restore();
// Stops the player's process group as Ctrl-Z would with the terminal restored, and takes the
// terminal back when continued.
void suspend();
// Readable when the screen must be drawn again: after a resize, or on taking the terminal back.
int wakeFd();
// True once for each run of such events since the last call; reads wakeFd() empty.
bool takeRedraw();
Size windowSize();
// Writes all of text to standard output. Throws std::runtime_error, naming the error, on failure.
void writeOut(const std::string &text);

}  // namespace term
