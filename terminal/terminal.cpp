// Raw mode, the alternate screen, suspend and resume, and putting the terminal back on every way out.
#include "terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <exception>
#include <stdexcept>

namespace term {
namespace {

// The progressive keyboard protocol: the query for its flags, sent with a request for the primary
// device attributes, which every terminal answers (after the flags, where it knows the protocol);
// and its reports of presses, repeats and releases of all keys (flags 1, 2 and 8), pushed on the
// alternate screen and popped before leaving it.
const char QUERY[] = "\x1b[?u\x1b[c";
const char KEY_EVENTS_ON[] = "\x1b[>11u";
const char KEY_EVENTS_OFF[] = "\x1b[<u";
const char ATTRIBUTES[] = "\x1b[c";
// How long the way out waits, at most, for the terminal's answer to a device attributes request,
// and for the rest of a paste to stop coming: until no input has come for QUIET_MILLISECONDS.
constexpr long REPLY_MILLISECONDS = 3000;
constexpr int QUIET_MILLISECONDS = 100;
// Every signal whose default action ends the process, besides the real-time ones.
const int FATAL_SIGNALS[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,
    SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

termios saved, playing;
// The terminal's own sequences, set before any handler may write them.
std::string enterSequence, leaveSequence;
bool fullScreen = true;
bool asking = true;  // the terminal takes ANSI queries
volatile sig_atomic_t held = 0;     // between start() and restore()
volatile sig_atomic_t applied = 0;  // the terminal is in the player's mode (not while stopped)
volatile sig_atomic_t keyEvents = 0;  // the terminal reports key events while the player holds it
volatile sig_atomic_t answers = 0;    // the terminal has answered a device attributes request
timespec queried;                     // when start() asked
volatile sig_atomic_t redraw = 0;
int wakePipe[2] = {-1, -1};
int savedStderr = -1;
FILE *stderrLog;

void writeFd(int fd, const char *text, size_t count) {
    while (count > 0) {
        ssize_t done = write(fd, text, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += done;
        count -= done;
    }
}

template <size_t N>
void writeSequence(const char (&text)[N]) {
    writeFd(STDOUT_FILENO, text, N - 1);
}

void writeSequence(const std::string &text) { writeFd(STDOUT_FILENO, text.data(), text.size()); }

// These and everything they call are async-signal-safe: they also run in signal handlers.
long millisecondsSince(const timespec &then) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
}

// Reads and drops input until `count` device attributes replies (Esc [ ? ... c) have come, for
// at most `milliseconds`. A keyboard protocol flags reply before the first of them is noted.
void awaitAttributes(int count, long milliseconds) {
    timespec from;
    clock_gettime(CLOCK_MONOTONIC, &from);
    int matched = 0;  // of Esc [ ?, then the digits and semicolons
    for (long left = milliseconds; left > 0 && count > 0; left = milliseconds - millisecondsSince(from)) {
        pollfd fd = {STDIN_FILENO, POLLIN, 0};
        int ready = poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        unsigned char bytes[4096];
        ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return;  // the terminal has gone
        for (ssize_t i = 0; i < got && count > 0; i++) {
            const unsigned char c = bytes[i];
            if (c == 0x1B) {
                matched = 1;
            } else if (matched == 1 || matched == 2) {
                matched = c == "[?"[matched - 1] ? matched + 1 : 0;
            } else if (matched == 3) {
                if (c == 'u' && !answers) keyEvents = 1;
                if (c == 'c') {
                    count--;
                    answers = 1;
                }
                if (!((c >= '0' && c <= '9') || c == ';')) matched = 0;
            }
        }
    }
}

// Reads and drops input until none comes for QUIET_MILLISECONDS, for at most REPLY_MILLISECONDS.
void dropUntilQuiet() {
    timespec from;
    clock_gettime(CLOCK_MONOTONIC, &from);
    while (millisecondsSince(from) < REPLY_MILLISECONDS) {
        pollfd fd = {STDIN_FILENO, POLLIN, 0};
        int ready = poll(&fd, 1, QUIET_MILLISECONDS);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        char bytes[4096];
        ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return;  // the terminal has gone
    }
}

// Every caller has all signals blocked, so that the modes are taken and given back whole, once each.
bool applyModes() {
    applied = 1;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &playing) != 0) return false;
    writeSequence(enterSequence);
    if (keyEvents) writeSequence(KEY_EVENTS_ON);
    return true;
}

// The terminal's own sequences are written in full and read by the terminal, the keys still on
// their way are dropped (the rest of a paste too), and only then are its modes put back, with
// whatever came meanwhile dropped after them: none of it is left for the shell.
void leaveModes() {
    if (!applied) return;
    applied = 0;
    if (keyEvents) writeSequence(KEY_EVENTS_OFF);
    writeSequence(leaveSequence);
    tcdrain(STDOUT_FILENO);
    // A pseudo-terminal has "sent" what its reader is yet to read, and an interrupt key read once
    // the modes are back would discard it: the answer to a request written after it shows that it
    // has been read. Soon after start() the answer to its request may still be on its way.
    const long sinceQuery = millisecondsSince(queried);
    if (asking && (answers || sinceQuery < REPLY_MILLISECONDS)) {
        writeSequence(ATTRIBUTES);
        awaitAttributes(answers ? 1 : 2, answers ? REPLY_MILLISECONDS : REPLY_MILLISECONDS - sinceQuery);
    }
    dropUntilQuiet();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    tcflush(STDIN_FILENO, TCIFLUSH);
}

void replayStderr() {
    if (savedStderr < 0) return;
    int log = fileno(stderrLog);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    savedStderr = -1;
    char buf[512];
    lseek(log, 0, SEEK_SET);
    for (ssize_t got; (got = read(log, buf, sizeof buf)) > 0;) writeFd(STDERR_FILENO, buf, got);
}

void wake() {
    redraw = 1;
    char byte = 0;
    if (write(wakePipe[1], &byte, 1) < 0) {
    }  // the pipe is full: a wake-up is already waiting
}

// With blockAll, no other signal's handler runs while this one does.
void install(int sig, void (*handler)(int), int flags, bool blockAll = false) {
    struct sigaction action = {};
    action.sa_handler = handler;
    if (blockAll) sigfillset(&action.sa_mask);
    else sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

bool ignored(int sig) {
    struct sigaction action;
    return sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

void onResize(int) {
    int saveErrno = errno;
    wake();
    errno = saveErrno;
}

void onFatal(int sig);

// A signal that ends the player is waiting (blocked) for the handler that runs.
bool endPending() {
    sigset_t pending;
    sigpending(&pending);
    for (int sig = 1; sig < NSIG; sig++) {
        struct sigaction action;
        if (sigismember(&pending, sig) == 1 && sigaction(sig, nullptr, &action) == 0 && action.sa_handler == onFatal)
            return true;
    }
    return false;
}

// Stops with the terminal as the shell expects it; takes it back when continued. A signal that
// ends the player, come meanwhile, is delivered once this returns, and the terminal stays restored.
void onStop(int) {
    int saveErrno = errno;
    leaveModes();
    if (endPending()) {
        errno = saveErrno;
        return;
    }
    install(SIGTSTP, SIG_DFL, 0);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);  // stopped here until continued
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    install(SIGTSTP, onStop, SA_RESTART, true);
    if (held && !applied && !endPending()) applyModes();
    wake();
    errno = saveErrno;
}

void onFatal(int sig) {
    restore();
    install(sig, SIG_DFL, 0);
    raise(sig);  // delivered on return, with the default action
}

void onTerminate() {
    restore();
    const char *what = "unknown exception";
    if (std::exception_ptr error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            what = e.what();
        } catch (...) {
        }
    }
    fprintf(stderr, "tolvane-play: stopped by an uncaught exception: %s\n", what);
    abort();
}

std::runtime_error failure(const char *what) {
    return std::runtime_error(std::string(what) + ": " + strerror(errno));
}

}  // namespace

void start(const std::string &enter, const std::string &leave, bool drawn, bool ansi) {
    enterSequence = enter;
    leaveSequence = leave;
    fullScreen = drawn;
    asking = drawn && ansi;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) throw failure("cannot read the terminal settings");
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) throw failure("cannot make a pipe");
    playing = saved;
    playing.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    playing.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
    playing.c_cflag |= CS8;
    playing.c_cc[VMIN] = 1;
    playing.c_cc[VTIME] = 0;

    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    install(SIGWINCH, onResize, SA_RESTART);
    // Also after a stop that could not be caught.
    install(SIGCONT, onResize, SA_RESTART);
    // A signal ignored by whoever started the player stays ignored.
    if (!ignored(SIGTSTP)) install(SIGTSTP, onStop, SA_RESTART, true);
    for (int sig : FATAL_SIGNALS)
        if (!ignored(sig)) install(sig, onFatal, 0, true);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        if (!ignored(sig)) install(sig, onFatal, 0, true);
    std::set_terminate(onTerminate);
    atexit(restore);

    // Messages written while the alternate screen is up would vanish with it.
    if (fullScreen && isatty(STDERR_FILENO) && (stderrLog = tmpfile()) != nullptr) {
        savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (savedStderr >= 0) dup2(fileno(stderrLog), STDERR_FILENO);
    }

    held = 1;
    if (!applyModes()) {
        int err = errno;
        restore();
        errno = err;
        throw failure("cannot set the terminal to raw input");
    }
    clock_gettime(CLOCK_MONOTONIC, &queried);
    if (asking) writeSequence(QUERY);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void replied(bool keyboardFlags, bool deviceAttributes) {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    // The flags come before the device attributes, from a terminal that knows the protocol.
    if (keyboardFlags && !answers && !keyEvents) {
        keyEvents = 1;
        if (applied) writeSequence(KEY_EVENTS_ON);
    }
    if (deviceAttributes) answers = 1;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void restore() {
    sigset_t all;
    sigfillset(&all);
    // Blocked for good: the process is on its way out, and no signal may cut that short.
    sigprocmask(SIG_BLOCK, &all, nullptr);
    held = 0;
    leaveModes();
    replayStderr();
}

void suspend() {
    if (ignored(SIGTSTP)) return;
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    // Before the rest of the process group stops and the shell takes the terminal back.
    leaveModes();
    kill(0, SIGTSTP);
    sigprocmask(SIG_SETMASK, &before, nullptr);  // the handler stops the player here
    if (held && !applied) {
        applyModes();
        wake();
    }
}

int wakeFd() { return wakePipe[0]; }

bool takeRedraw() {
    char buf[64];
    while (read(wakePipe[0], buf, sizeof buf) > 0) {
    }
    bool was = redraw;
    redraw = 0;
    return was;
}

Size windowSize() {
    winsize ws = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {80, 24};
    return {ws.ws_col, ws.ws_row};
}

void writeOut(const std::string &text) {
    for (size_t at = 0; at < text.size();) {
        const ssize_t done = write(STDOUT_FILENO, text.data() + at, text.size() - at);
        if (done < 0 && errno != EINTR) throw failure("cannot write to standard output");
        if (done > 0) at += done;
    }
}

}  // namespace term
