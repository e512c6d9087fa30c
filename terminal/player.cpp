// Plays the game in a terminal: the game's own code on the simulated board, keys from the keyboard.
#include <ctype.h>
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <deque>
#include <stdexcept>
#include <string>

#include "frame.h"
#include "presses.h"
#include "screen.h"
#include "start.h"
#include "termkeys.h"
#include "terminal.h"
#include "terminfo.h"
#include "usage.h"
#include "view.h"

namespace {

using usage::PROGRAM;

// The rest of an escape sequence follows at once; a lone Esc, or a sequence cut short, does not.
constexpr int PAUSE_MILLISECONDS = 50;

struct Quit {};

// Each keystroke is one press. While none is pending, the player redraws and sleeps until the
// keyboard (or a resize, or coming back from a stop) wakes it.
class TerminalKeys : public board::Presses {
public:
    explicit TerminalKeys(term::Display &display) : display_(display) {}

private:
    void next() override {
        while (queue_.empty()) waitForKeys();
        present(queue_.front());
        queue_.pop_front();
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

    term::Display &display_;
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

}  // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            usage::printHelp(stdout);
            return 0;
        }
        if (strcmp(argv[i], "--version") == 0) {
            printf("%s %s\n", PROGRAM, usage::VERSION);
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
    term::Display display(utf8, noColour == nullptr || *noColour == 0);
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
