// Plays the game in a terminal: the game's own code on the simulated board, keys from the keyboard.
#include <ctype.h>
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>

#include "frame.h"
#include "kept.h"
#include "presses.h"
#include "screen.h"
#include "telling.h"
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
// A replay of the kept game that takes longer says so, with its progress.
constexpr int QUIET_RESUME_MILLISECONDS = 300;
// How often plain mode tells the progress again.
constexpr int TOLD_PROGRESS_MILLISECONDS = 2000;

struct Quit {};

long long nowMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Where the screen goes before each press: drawn in the frame, or told in lines.
class Shown {
public:
    // False while the player cannot see it (a terminal too small). Called again while the game
    // waits, after a resize, say.
    virtual bool show(const Screen &screen, bool whole) = 0;
    // A press of `button` has been made.
    virtual void pressed(uint16_t) {}
    // While the kept game is replayed: how far, in percent.
    virtual void progress(int percent, bool whole) = 0;

protected:
    ~Shown() = default;
};

class Framed : public Shown {
public:
    explicit Framed(term::Display &display) : display_(display) {}
    bool show(const Screen &screen, bool whole) override { return display_.draw(screen, whole); }
    void progress(int percent, bool whole) override {
        Screen screen;
        screen.rows[9] = "     Resuming the game...";
        screen.rows[10] = "            " + std::to_string(percent) + "%";
        display_.draw(screen, whole);
    }

private:
    term::Display &display_;
};

// Plain mode: the rows of the screen as lines, never cursor movement. First the whole screen's
// rows that are not blank, then what each press tells (telling.h); each time an empty line after.
class Told : public Shown {
public:
    explicit Told(bool utf8) : ellipsis_(utf8 ? "\u2026" : "...") {}

    bool show(const Screen &screen, bool) override {
        if (!due_) return true;
        due_ = false;
        std::string out;
        const uint32_t told = teller_.tell(screen, button_);
        for (int r = 0; r < Screen::ROWS; r++)
            if (Teller::telling(told, r)) out += screen[r] + "\n";
        term::writeOut(out + "\n");
        return true;
    }
    void pressed(uint16_t button) override {
        button_ = button;
        due_ = true;
    }

    void progress(int percent, bool) override {
        const long long now = nowMilliseconds();
        if (told_ != 0 && now - told_ < TOLD_PROGRESS_MILLISECONDS) return;
        told_ = now;
        fprintf(stderr, "Resuming the game%s %d%%\n", ellipsis_.c_str(), percent);
    }

private:
    Teller teller_;
    uint16_t button_ = 0;
    bool due_ = true;
    std::string ellipsis_;
    long long told_ = 0;
};

// Each keystroke is one press. While none is pending, the player shows the screen and sleeps
// until the keyboard (or a resize, or coming back from a stop) wakes it.
class TerminalKeys : public board::Presses {
public:
    explicit TerminalKeys(Shown &shown) : shown_(shown), begun_(nowMilliseconds()) {}

private:
    void next() override {
        while (queue_.empty()) waitForKeys();
        present(queue_.front());
        shown_.pressed(queue_.front());
        queue_.pop_front();
    }

    // How long the poll may sleep: until the pause after the last byte read ends, while a
    // sequence is begun; else until woken.
    int timeout() const {
        if (!decoder_.waiting()) return -1;
        const long long left = lastByte_ + PAUSE_MILLISECONDS - nowMilliseconds();
        return left > 0 ? static_cast<int>(left) : 0;
    }

    // Only q, Ctrl-C and Ctrl-Z act meanwhile.
    void resuming(size_t done, size_t total) override {
        if (nowMilliseconds() - begun_ < QUIET_RESUME_MILLISECONDS) return;
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        const bool whole = term::takeRedraw();
        if (percent != percent_ || whole) shown_.progress(percent, whole);
        percent_ = percent;
        takeKeys(0, false);
    }

    void waitForKeys() {
        const bool visible = shown_.show(boardScreen(), term::takeRedraw());
        takeKeys(timeout(), visible);
    }

    // Reads the keys that come within `wait` milliseconds (-1: until woken); buttons are played
    // only where `play`.
    void takeKeys(int wait, bool play) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {term::wakeFd(), POLLIN, 0}};
        int ready = poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) return;
            throw std::runtime_error(std::string("waiting for keys: ") + strerror(errno));
        }
        if (fds[0].revents == 0) {
            if (decoder_.waiting() && timeout() == 0) decoder_.timeOut();
            return;
        }
        char bytes[256];
        ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) return;
            throw std::runtime_error(std::string("reading keys: ") + strerror(errno));
        }
        if (got == 0) throw Quit{};  // the terminal has gone
        lastByte_ = nowMilliseconds();
        const std::vector<term::KeyEvent> events = decoder_.feed(bytes, got);
        const term::KeyDecoder::Replies replies = decoder_.takeReplies();
        term::replied(replies.keyboardFlags, replies.deviceAttributes);
        for (const term::KeyEvent &event : events) {
            if (event.kind == controls::QUIT) throw Quit{};
            if (event.kind == controls::SUSPEND) term::suspend();
            if (event.kind == controls::BUTTONS && play) queue_.push_back(event.buttons);  // no playing blind
        }
    }

    Shown &shown_;
    term::KeyDecoder decoder_;
    std::deque<uint16_t> queue_;
    long long lastByte_ = 0;
    long long begun_;
    int percent_ = -1;
};

// Plain mode from a pipe or a file: keys by name, one a line or several on a line.
class NamedKeys : public board::Presses {
public:
    explicit NamedKeys(Shown &shown) : shown_(shown) {}

private:
    void next() override {
        shown_.show(boardScreen(), false);
        for (;;) {
            while (queue_.empty()) readLine();
            const Named named = queue_.front();
            queue_.pop_front();
            if (!named.message.empty()) {
                fputs(named.message.c_str(), stderr);
            } else if (named.quit) {
                throw Quit{};
            } else {
                present(named.buttons);
                shown_.pressed(named.buttons);
                return;
            }
        }
    }

    void readLine() {
        std::string line;
        for (;;) {
            const int c = getchar();
            if (c == EOF) {
                if (ferror(stdin)) throw std::runtime_error(std::string("reading keys: ") + strerror(errno));
                if (line.empty()) throw Quit{};
                break;
            }
            if (c == '\n') break;
            line += static_cast<char>(c);
        }
        size_t at = 0;
        for (;;) {
            at = line.find_first_not_of(" \t\r", at);
            if (at == std::string::npos) return;
            const size_t end = line.find_first_of(" \t\r", at);
            const std::string word = line.substr(at, end == std::string::npos ? end : end - at);
            at = end;
            term::KeyEvent event;
            if (!term::wordKey(word, event)) {
                queue_.push_back({0, false, std::string(PROGRAM) + ": no key is called '" + word + "' (the keys: " +
                                                term::keyWords() + ")\n"});
            } else if (event.kind == controls::QUIT) {
                queue_.push_back({0, true, ""});
            } else if (event.kind == controls::BUTTONS) {
                queue_.push_back({event.buttons, false, ""});
            }
            if (at == std::string::npos) return;
        }
    }

    // A press, the end, or a message, in the order of the words.
    struct Named {
        uint16_t buttons;
        bool quit;
        std::string message;
    };

    Shown &shown_;
    std::deque<Named> queue_;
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

// Standard output written and closed, or the reason it could not be, with status 1.
int finishOutput() {
    if (fflush(stdout) != 0 || ferror(stdout) || fclose(stdout) != 0) {
        fprintf(stderr, "%s: cannot write to standard output: %s\n", PROGRAM, strerror(errno));
        return 1;
    }
    return 0;
}

// What becomes of a kept game that cannot be played on: moved aside where it can be.
std::string setAside(term::KeptFile &file) {
    if (file.setAside()) return "it is moved aside to " + file.asidePath() + ", and a new game starts";
    return "it is left as it is, and a new game starts that is not kept";
}

// The kept game replayed into keys, or a new one where the journal cannot be read. Messages go
// to `notes`, said once the terminal is given back.
void keepGame(term::KeptFile &file, board::Presses &keys, bool fresh, std::string &notes) {
    std::vector<uint8_t> bytes = file.read();
    if (!file.problem().empty()) return;
    const size_t header = sizeof board::journal::HEADER;
    const board::Reading found = board::journal::decode(bytes.data(), std::min(bytes.size(), header)).reading;
    if (found == board::Reading::OTHER_FORMAT && !fresh) {
        file.leave("the journal " + file.path() + " is of another version of the player; it is left as it is");
        return;
    }
    // A new game, asked for or after a header cut short while it was written, begins from nothing.
    if (!bytes.empty() && (found == board::Reading::NEW || (fresh && found == board::Reading::RESUMED))) {
        file.clear();
        bytes.clear();
    }
    const board::Reading reading = keys.keep(file, std::move(bytes));
    if (reading == board::Reading::DAMAGED || reading == board::Reading::OTHER_FORMAT) {
        notes += std::string(PROGRAM) + ": the kept game in " + file.path() +
                 (reading == board::Reading::DAMAGED ? " was damaged" : " is of another version") + "; " +
                 setAside(file) + "\n";
        keys.keep(file, nullptr, 0);
    }
}

}  // namespace

int main(int argc, char **argv) {
    bool plain = false, fresh = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            usage::printHelp(stdout);
            return finishOutput();
        }
        if (strcmp(argv[i], "--version") == 0) {
            printf("%s %s\n", PROGRAM, usage::VERSION);
            return finishOutput();
        }
        if (strcmp(argv[i], "--plain") == 0) {
            plain = true;
            continue;
        }
        if (strcmp(argv[i], "--new") == 0) {
            fresh = true;
            continue;
        }
        fprintf(stderr, "%s: unknown argument '%s' (try --help)\n", PROGRAM, argv[i]);
        return 2;
    }

    const bool keyboard = isatty(STDIN_FILENO);
    terminfo::Sequences sequences;
    const char *termName = getenv("TERM");
    if (!keyboard || !isatty(STDOUT_FILENO) || termName == nullptr || *termName == 0 ||
        terminfo::load(termName, sequences) == terminfo::Found::NO_CURSOR_ADDRESSING)
        plain = true;

    // Fed from a pipe, the game is the same every time: none is kept.
    term::KeptFile file;
    bool kept = false;
    if (keyboard) {
        switch (file.open()) {
        case term::KeptFile::IN_USE:
            fprintf(stderr, "%s: the kept game is being played by another player (process %d); %s is locked\n",
                    PROGRAM, file.holder(), file.path().c_str());
            return 2;
        case term::KeptFile::KEPT: kept = true; break;
        case term::KeptFile::NOT_KEPT: break;
        }
    }

    bool utf8 = utf8Locale();
    const char *noColour = getenv("NO_COLOR");
    term::Display display(sequences, utf8, noColour == nullptr || *noColour == 0);
    Framed framed(display);
    Told told(utf8);
    Shown &shown = plain ? static_cast<Shown &>(told) : framed;
    std::string notes;
    int status = 0;
    try {
        if (keyboard) {
            if (plain) term::start("", "", false, false);
            else term::start(sequences.enter, sequences.leave, true, sequences.ansi);
        }
        for (bool again = true; again;) {
            again = false;
            TerminalKeys terminalKeys(shown);
            NamedKeys namedKeys(told);
            board::Presses &keys = keyboard ? static_cast<board::Presses &>(terminalKeys) : namedKeys;
            if (kept) keepGame(file, keys, fresh, notes);
            try {
                board::runGame(keys);
            } catch (const board::Stopped &stopped) {
                if (!kept || !keys.replaying()) throw std::runtime_error("the board stopped: " + stopped.what);
                notes += std::string(PROGRAM) + ": the kept game could not be replayed (" + stopped.what + "); " +
                         setAside(file) + "\n";
                fresh = false;
                again = true;
            }
        }
    } catch (const Quit &) {
    } catch (const std::exception &e) {
        notes += std::string(PROGRAM) + ": " + e.what() + "\n";
        status = 1;
    }
    term::restore();
    if (keyboard && !file.problem().empty())
        notes += std::string(PROGRAM) + ": the game was not kept (" + file.problem() + ")\n";
    fputs(notes.c_str(), stderr);
    return status;
}
