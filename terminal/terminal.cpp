#include "terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <exception>
#include <stdexcept>

namespace term {
namespace {

const char ENTER[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
const char LEAVE[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
const int FATAL_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

termios saved;
volatile sig_atomic_t active = 0;
volatile sig_atomic_t resized = 0;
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

// Only async-signal-safe calls: it also runs on the way out of a fatal signal.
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

void onResize(int) {
    int saveErrno = errno;
    resized = 1;
    char byte = 0;
    if (write(wakePipe[1], &byte, 1) < 0) {
    }  // the pipe is full: a wake-up is already waiting
    errno = saveErrno;
}

void onFatal(int sig) {
    restore();
    signal(sig, SIG_DFL);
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

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

std::runtime_error failure(const char *what) {
    return std::runtime_error(std::string(what) + ": " + strerror(errno));
}

}  // namespace

void start() {
    if (tcgetattr(STDIN_FILENO, &saved) != 0) throw failure("cannot read the terminal settings");
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) throw failure("cannot make a pipe");
    install(SIGWINCH, onResize, SA_RESTART);
    for (int sig : FATAL_SIGNALS) install(sig, onFatal, 0);
    std::set_terminate(onTerminate);
    atexit(restore);

    // Messages written while the alternate screen is up would vanish with it.
    if (isatty(STDERR_FILENO) && (stderrLog = tmpfile()) != nullptr) {
        savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (savedStderr >= 0) dup2(fileno(stderrLog), STDERR_FILENO);
    }

    termios raw = saved;
    raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active = 1;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
        int err = errno;
        restore();
        errno = err;
        throw failure("cannot set the terminal to raw input");
    }
    writeFd(STDOUT_FILENO, ENTER, sizeof ENTER - 1);
}

void restore() {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    if (active) {
        active = 0;
        writeFd(STDOUT_FILENO, LEAVE, sizeof LEAVE - 1);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        replayStderr();
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

int resizeFd() { return wakePipe[0]; }

bool takeResize() {
    char buf[64];
    while (read(wakePipe[0], buf, sizeof buf) > 0) {
    }
    bool was = resized;
    resized = 0;
    return was;
}

Size windowSize() {
    winsize ws = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {80, 24};
    return {ws.ws_col, ws.ws_row};
}

void writeOut(const std::string &text) { writeFd(STDOUT_FILENO, text.data(), text.size()); }

}  // namespace term
