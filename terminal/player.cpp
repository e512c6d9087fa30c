// Plays the game in a terminal: the game's own code on the simulated board, keys from the keyboard.
#include <ctype.h>
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "presses.h"
#include "termkeys.h"
#include "terminal.h"
#include "terminfo.h"
#include "screen.h"
#include "start.h"

namespace {

const char PROGRAM[] = "tolvane-play";
// The rest of an escape sequence follows at once; a lone Esc, or a sequence cut short, does not.
constexpr int PAUSE_MILLISECONDS = 50;

struct Quit {};

// The frame around the console's screen, with the controls under it.
class Display {
public:
    static constexpr int HEIGHT = Screen::ROWS + 4;

    Display(bool utf8, bool colour) : utf8_(utf8), colour_(colour) {}

    static int width() {
        int w = Screen::COLUMNS + 2;
        for (const std::string &line : legend()) w = std::max<int>(w, line.size());
        return w;
    }

    // Draws the lines that changed since the last call, or all of them when asked.
    // False when the terminal is too small to show the frame.
    bool draw(const Screen &screen, bool whole) {
        term::Size size = term::windowSize();
        if (size.columns != size_.columns || size.rows != size_.rows) whole = true;
        size_ = size;
        if (size.columns < width() || size.rows < HEIGHT) {
            if (whole || !tooSmall_) {
                char text[160];
                snprintf(text, sizeof text,
                         "\x1b[0m\x1b[H\x1b[2Jterminal too small\r\nneeds %d x %d\r\n(columns x rows)\r\nnow %d x %d",
                         width(), HEIGHT, size.columns, size.rows);
                term::writeOut(text);
            }
            tooSmall_ = true;
            shown_.clear();
            return false;
        }
        tooSmall_ = false;
        std::vector<std::string> lines = compose(screen);
        std::string out;
        if (whole || shown_.empty()) {
            out = "\x1b[0m\x1b[2J";
            shown_.assign(lines.size(), std::string());
        }
        int top = (size.rows - HEIGHT) / 2 + 1, left = (size.columns - width()) / 2 + 1;
        for (size_t i = 0; i < lines.size(); i++) {
            if (lines[i] == shown_[i]) continue;
            out += "\x1b[" + std::to_string(top + i) + ";" + std::to_string(left) + "H" + lines[i];
            shown_[i] = lines[i];
        }
        if (!out.empty()) term::writeOut(out);
        return true;
    }

private:
    // The controls in two lines under the frame.
    static std::vector<std::string> legend() {
        std::vector<std::string> lines(2);
        for (const controls::Control &control : controls::TABLE) {
            if (control.legend == nullptr) continue;
            std::string &line = lines[control.legendLine];
            line += (line.empty() ? "" : "  ") + std::string(control.legend);
        }
        return lines;
    }

    std::vector<std::string> compose(const Screen &screen) const {
        const char *side = utf8_ ? "\u2502" : "|";
        std::string rule;
        for (int c = 0; c < Screen::COLUMNS; c++) rule += utf8_ ? "\u2500" : "-";
        std::vector<std::string> lines;
        lines.push_back((utf8_ ? "\u250c" : "+") + rule + (utf8_ ? "\u2510" : "+"));
        for (int r = 0; r < Screen::ROWS; r++) {
            const std::string row = screen.padded(r);
            // White on black, as the console shows it.
            lines.push_back(colour_ ? side + std::string("\x1b[97;40m") + row + "\x1b[0m" + side : side + row + side);
        }
        lines.push_back((utf8_ ? "\u2514" : "+") + rule + (utf8_ ? "\u2518" : "+"));
        for (const std::string &line : legend()) lines.push_back(line);
        return lines;
    }

    bool utf8_, colour_;
    bool tooSmall_ = false;
    term::Size size_ = {0, 0};
    std::vector<std::string> shown_;
};

// Each keystroke is one press. While none is pending, the player redraws and sleeps until the
// keyboard (or a resize, or coming back from a stop) wakes it.
class TerminalKeys : public board::Presses {
public:
    explicit TerminalKeys(Display &display) : display_(display) {}

private:
    uint16_t next() override {
        while (queue_.empty()) waitForKeys();
        uint16_t buttons = queue_.front();
        queue_.pop_front();
        return buttons;
    }

    void waitForKeys() {
        bool visible = display_.draw(boardScreen(), term::takeRedraw());
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {term::wakeFd(), POLLIN, 0}};
        int ready = poll(fds, 2, decoder_.waiting() ? PAUSE_MILLISECONDS : -1);
        if (ready < 0) {
            if (errno == EINTR) return;
            throw std::runtime_error(std::string("waiting for keys: ") + strerror(errno));
        }
        if (ready == 0) {
            decoder_.timeOut();
            return;
        }
        if (fds[0].revents == 0) return;
        char bytes[256];
        ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) return;
            throw std::runtime_error(std::string("reading keys: ") + strerror(errno));
        }
        if (got == 0) throw Quit{};  // the terminal has gone
        const std::vector<term::KeyEvent> events = decoder_.feed(bytes, got);
        const term::KeyDecoder::Replies replies = decoder_.takeReplies();
        term::replied(replies.keyboardFlags, replies.deviceAttributes);
        for (const term::KeyEvent &event : events) {
            if (event.kind == controls::QUIT) throw Quit{};
            if (event.kind == controls::SUSPEND) term::suspend();
            if (event.kind == controls::BUTTONS && visible) queue_.push_back(event.buttons);  // no playing blind
        }
    }

    Display &display_;
    term::KeyDecoder decoder_;
    std::deque<uint16_t> queue_;
};

// As the C library would decide it, without switching the game's own locale away from "C".
bool utf8Locale() {
    const char *name = nullptr;
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = getenv(variable);
        if (name != nullptr && *name != 0) break;
    }
    if (name == nullptr) return false;
    std::string lower;
    for (const char *c = name; *c; c++) lower += static_cast<char>(tolower(static_cast<unsigned char>(*c)));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

void printHelp() {
    printf("Usage: %s [--help]\n\n"
           "Plays Tolvane, the quiz on the order of the 66 books of the Bible, in this terminal:\n"
           "the game's own code runs on a simulated Game Boy Advance board.\n\n"
           "Controls (the keys for the console's buttons are mGBA's keyboard defaults):\n",
           PROGRAM);
    int buttons = 0, keys = 0;
    for (const controls::Control &control : controls::TABLE) {
        buttons = std::max<int>(buttons, strlen(control.buttons));
        keys = std::max<int>(keys, strlen(control.keys));
    }
    for (const controls::Control &control : controls::TABLE) {
        printf("  %-*s  %-*s  %s\n", buttons, control.buttons, keys, control.keys, control.action);
    }
    printf("\nIt needs a terminal of at least %d x %d characters. Set NO_COLOR to draw without colour.\n",
           Display::width(), Display::HEIGHT);
}

}  // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            printHelp();
            return 0;
        }
        fprintf(stderr, "%s: unknown argument '%s' (try --help)\n", PROGRAM, argv[i]);
        return 2;
    }
    if (!isatty(STDIN_FILENO)) {
        fprintf(stderr, "%s: standard input is not a terminal\n(the player reads its keys from a terminal: run it in one)\n",
                PROGRAM);
        return 2;
    }
    if (!isatty(STDOUT_FILENO)) {
        fprintf(stderr, "%s: standard output is not a terminal\n(the player draws the game on a terminal: run it in one)\n",
                PROGRAM);
        return 2;
    }

    const char *termName = getenv("TERM");
    if (termName == nullptr || *termName == 0) {
        fprintf(stderr, "%s: TERM is not set\n(the player needs a terminal with cursor addressing, named in TERM)\n", PROGRAM);
        return 2;
    }
    if (strcmp(termName, "dumb") == 0 || terminfo::cursorAddressing(termName) == terminfo::CursorAddressing::NO) {
        fprintf(stderr,
                "%s: this terminal (TERM=%s) has no cursor addressing\n"
                "(the player draws the game by moving the cursor: run it in a terminal that can)\n",
                PROGRAM, termName);
        return 2;
    }

    bool utf8 = utf8Locale();
    const char *noColour = getenv("NO_COLOR");
    Display display(utf8, noColour == nullptr || *noColour == 0);
    TerminalKeys keys(display);
    try {
        term::start();
        board::runGame(keys);
    } catch (const Quit &) {
        term::restore();
        return 0;
    } catch (const std::exception &e) {
        term::restore();
        fprintf(stderr, "%s: %s\n", PROGRAM, e.what());
        return 1;
    }
    return 0;
}
