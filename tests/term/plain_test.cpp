// Plain mode fed from a pipe: the journey's game by the lines the player prints, and its words.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "expected_screens.h"
#include "journey.h"
#include "keypad.h"

namespace {

struct Played {
    int status;
    std::vector<std::string> lines;  // those not empty
    size_t told;                     // the empty lines: one after the start's lines and after each press's
    std::string errors;              // standard error
};

std::string readAll(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t got; (got = read(fd, buf, sizeof buf)) > 0;) text.append(buf, got);
    close(fd);
    return text;
}

// The player with `input` on standard input (a pipe), and standard output and error read back.
Played play(const std::string &input) {
    const char *player = getenv("TOLVANE_PLAY");
    int in[2], out[2], err[2];
    if (player == nullptr || pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {-1, {}, 0, ""};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]), close(err[0]), close(err[1]);
        execl(player, player, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The input is small: it fits the pipe before the player reads it, and its messages fit theirs.
    if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) ADD_FAILURE() << "write";
    close(in[1]);
    const std::string text = readAll(out[0]);
    Played run{0, {}, 0, readAll(err[0])};
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        if (end == at) run.told++;
        else run.lines.push_back(text.substr(at, end - at));
    }
    return run;
}

// The keys' names in plain mode, by the console buttons they press.
std::string word(uint16_t buttons) {
    const struct {
        uint16_t button;
        const char *word;
    } WORDS[] = {{keypad::UP, "up"},       {keypad::DOWN, "down"},     {keypad::LEFT, "left"}, {keypad::RIGHT, "right"},
                 {keypad::START, "start"}, {keypad::SELECT, "select"}, {keypad::A, "x"},       {keypad::B, "z"},
                 {keypad::L, "a"},         {keypad::R, "s"}};
    for (const auto &w : WORDS)
        if (w.button == buttons) return w.word;
    ADD_FAILURE() << "no word for buttons " << buttons;
    return "";
}

std::string row(const Rows &rows, int r) {
    auto it = rows.find(r);
    return it == rows.end() ? "" : it->second;
}

std::string joined(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) text += "  \"" + line + "\"\n";
    return text;
}

}  // namespace

// Each step of the journey, played from power-on: the lines it adds are the rows its screen
// changed (those not blank, top to bottom), exactly for a step of one press but A; and a step of
// several shows each of those rows among its lines.
TEST(PlainMode, AWholeGameFromAPipe) {
    const std::vector<JourneyStep> steps = journey();
    std::string input;
    Played before = play(input);
    ASSERT_EQ(before.status, 0);
    ASSERT_EQ(before.told, 1u);
    ASSERT_GE(before.lines.size(), 2u);
    EXPECT_EQ(before.lines[0], row(titleBlock(), 0));
    EXPECT_EQ(before.lines[1], row(titleBlock(), 1));
    for (size_t k = 1; k < steps.size(); k++) {
        const std::vector<uint16_t> presses = steps[k].presses();
        for (uint16_t press : presses) input += word(press) + "\n";
        Played now = play(input);
        ASSERT_EQ(now.status, 0) << steps[k].what;
        ASSERT_EQ(now.told, before.told + presses.size()) << steps[k].what << ": not an empty line after each press";
        ASSERT_GE(now.lines.size(), before.lines.size()) << steps[k].what;
        ASSERT_TRUE(std::equal(before.lines.begin(), before.lines.end(), now.lines.begin()))
            << steps[k].what << ": the same presses printed other lines";
        const std::vector<std::string> added(now.lines.begin() + before.lines.size(), now.lines.end());
        if (steps[k - 1].wholeScreen && steps[k].wholeScreen) {
            std::vector<std::string> changed;
            for (int r = 0; r < Screen::ROWS; r++) {
                const std::string was = row(steps[k - 1].rows, r), is = row(steps[k].rows, r);
                if (is != was && !is.empty()) changed.push_back(is);
            }
            // An A that checks an answer tells its verdict and the counts as well, changed or not.
            if (presses.size() == 1 && presses[0] != keypad::A) {
                // A dialog closed tells the whole screen that comes back, not only its rows.
                if (std::string(steps[k].what) == "reset cancelled") {
                    changed.clear();
                    for (int r = 0; r < Screen::ROWS; r++)
                        if (!row(steps[k].rows, r).empty()) changed.push_back(row(steps[k].rows, r));
                }
                EXPECT_EQ(added, changed) << steps[k].what << ", printed:\n" << joined(added);
            } else {
                std::vector<std::string> left = added;
                for (const std::string &line : changed) {
                    auto it = std::find(left.begin(), left.end(), line);
                    EXPECT_NE(it, left.end()) << steps[k].what << ": no \"" << line << "\" in\n" << joined(added);
                    if (it != left.end()) left.erase(it);
                }
            }
        }
        before = now;
    }
}

// A press of the same button that moves only numbers on says again what the last one said.
TEST(PlainMode, ARepeatedVerdictOrHintIsToldAgain) {
    const Played main = play("start\nstart\n");
    const Played run = play("start\nstart\nx\nx\nz\nz\n");
    const std::vector<std::string> lines(run.lines.begin() + main.lines.size(), run.lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Sorry, try again...", "Guess count:2", "Correct count:0",
                                               "Sorry, try again...", "Guess count:3", "Correct count:0", "Hint:",
                                               "Starts with: G", "Hint:", "Starts with: G", "Score : -1"}))
        << joined(lines);
}

// Words as typed, several on a line and in capitals; an unknown one is named with the keys on
// standard error and the game goes on; a press that changes nothing tells nothing; q ends the
// player as the end of input does.
TEST(PlainMode, Words) {
    const Played title = play("");
    const Played run = play("START  start\nup nonsense UP\nleft\nleft\nq\nx\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "tolvane-play: no key is called 'nonsense' (the keys: up down right left x z start select "
                          "a s q)\n");
    EXPECT_EQ(run.told, title.told + 6);
    std::vector<std::string> lines(run.lines.begin() + title.lines.size(), run.lines.end());
    // The help, the main screen, then Amos, Colossians, Acts, and a second Left at the first name
    // changes nothing.
    ASSERT_GE(lines.size(), 3u) << joined(run.lines);
    const std::vector<std::string> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Amos", "Colossians", "Acts"})) << joined(lines);
}
