// The player's hold on its terminal: raw keys, alternate screen, hidden cursor, and
// putting everything back on every way out (return, exit, fatal signal, uncaught exception).
#pragma once
#include <string>

namespace term {

struct Size {
    int columns, rows;
};

// Takes over the terminal on standard input and output; throws std::runtime_error on failure.
// While it is held, standard error is kept aside (when it is the terminal) and shown after restore().
void start();
// Puts the terminal back as start() found it; safe to call again and from a signal handler.
void restore();
// Readable after the window has been resized; takeResize() reads it empty.
int resizeFd();
// True once for each run of resizes since the last call.
bool takeResize();
Size windowSize();
// Writes all of text to standard output.
void writeOut(const std::string &text);

}  // namespace term
