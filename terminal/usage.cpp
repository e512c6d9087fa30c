// --help and the manual page from the same tables: the controls, the options, the terminal needed.
#include "usage.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "controls.h"
#include "frame.h"
#include "termkeys.h"
#include "version.h"

namespace usage {

// Writes the player's help screen and its manual page to a FILE the caller passes in. Fixed prose
// and small tables of name and text hold the wording, and controls::TABLE supplies the keys.
// printHelp sends its long paragraphs through wrapped(), while printManual writes man macros by
// hand and sends the prose between them through roff(). The two share most of the strings, so a
// change of wording shows in both outputs.
const char PROGRAM[] = "tolvane-play";
const char VERSION[] = TOLVANE_VERSION;

namespace {
// Goes into .TH unquoted and without roff(), so it must be a single word: a space in it would
// shift the arguments after it.
const char DATE[] = TOLVANE_DATE;
}

namespace {

// The line break is set by hand because printHelp writes this text unwrapped; roff() takes it as a
// space and fills the lines anew.
const char SUMMARY[] =
    "Plays Tolvane, the quiz on the order of the 66 books of the Bible, in this terminal:\n"
    "the game's own code runs on a simulated Game Boy Advance board.";

struct Item {
    const char *name, *text;
};

// The usage line in printHelp and the synopsis in printManual are written by hand, so a new option
// has to be added there too.
const Item OPTIONS[] = {
    {"--new", "powers on afresh (the title) and starts a new kept game"},
    {"--plain", "plain mode: the screen told in lines of text, for a screen reader, a braille display or a log"},
    {"--help, -h", "shows the controls and what the player needs, and exits"},
    {"--version", "prints the name and the version, and exits"},
};

const Item ENVIRONMENT[] = {
    {"TERM", "The terminal's name: the player draws with the sequences of its terminfo entry. Unset, empty, "
             "dumb, a hardcopy terminal, or one whose entry has no cursor addressing: plain mode. A name without "
             "an entry here is taken as an ANSI terminal."},
    {"NO_COLOR", "Set and not empty: the screen is drawn without colour."},
    {"XDG_STATE_HOME", "The folder of the kept game's folder, where it is an absolute path; unset, empty or "
                       "relative, it is ignored and $HOME/.local/state is used."},
    {"HOME", "The user's home folder, for the kept game where XDG_STATE_HOME is not used. Where neither is an "
             "absolute path the game is played but not kept."},
    {"LC_ALL, LC_CTYPE, LANG", "In a UTF-8 locale the frame is drawn with box-drawing characters."},
};

const Item STATUSES[] = {
    {"0", "quit with a key, the end of the keys read in plain mode, or the terminal has gone"},
    {"1", "an error, which the player names"},
    {"2", "an unknown argument, or the kept game is being played by another player"},
    {"128 + N", "ended by signal N, with the terminal restored first"},
};

// Ends without a full stop because both callers append a colon, the key words and the stop.
const char PLAIN[] =
    "Plain mode prints lines and never moves the cursor: at the start the screen's rows that are not blank, "
    "then after each press the rows it changed, top to bottom (for an A that checks an answer, the verdict "
    "and the counts as well), and no row for a press that changes nothing; the start's lines and each "
    "press's end with an empty line. Messages go to standard error. It is chosen by --plain, and by itself "
    "where standard input or output is no terminal or the terminal cannot move its cursor. From a terminal "
    "the keys are read as in the frame; from a pipe or a file they are names, one a line or several on a line";

// The final full stop is left to the callers: printHelp follows it with the journal's path,
// printManual with nothing.
const char KEPT[] =
    "The game is kept: each press is written to the journal (and on disk) before its screen is shown, "
    "and the next start continues the same game, whether the player ended by q, a closed window, a "
    "signal or a power cut. --new starts afresh, as does the game's own reset (Start, then A). A replay "
    "that takes longer than 0.3 s says so with its progress; q and Ctrl-C end it. A second player started "
    "while one plays the kept game says so, naming the other's process, and exits with status 2. The folder "
    "is used only where it is the user's and no one else may write to it, and nothing in it is reached "
    "through a symbolic link. Where the journal cannot be written, the game is played and the player says "
    "at the end that it was not kept; a damaged journal is moved aside (journal.bad) and a new game starts, "
    "or, where it cannot be moved, is left as it is and the game is not kept. A journal of a later version "
    "is left as it is. Played from a pipe, no game is kept: the player starts at power-on every time";

// The journal must stay first: printHelp names it as FILES[0].
const Item FILES[] = {
    {"$XDG_STATE_HOME/tolvane/journal", "The kept game, the presses since power-on (the folder made for the "
                                        "user alone). ~/.local/state/tolvane/journal where XDG_STATE_HOME is unset."},
    {"$XDG_STATE_HOME/tolvane/journal.bad", "A journal that could not be read, moved aside; the ones before it are "
                                            "journal.bad.1 to journal.bad.3, the oldest last."},
    {"$XDG_STATE_HOME/tolvane/lock", "Held by the player that plays the kept game."},
};

const char HELD[] =
    "A held key acts once, as on the console, wherever the terminal can tell a held key from one pressed again: "
    "the player asks the terminal for the progressive keyboard protocol's reports of presses, repeats and releases, "
    "and plays only the presses. In a terminal without that protocol, the terminal repeats a held key, and each "
    "repeat is a press of its own.";

// Text for roff, in lines of at most 79 bytes: nothing in it may read as a request, an escape or
// a hyphen to break at.
std::string roff(const char *text) {
    // `out` holds finished lines, `line` the one being filled, `word` the current word, already
    // escaped. The limit therefore counts escaped bytes: --new takes 7, not 5.
    std::string out, line, word;
    auto endWord = [&] {
        // Several spaces in a row, or one at either end, add nothing.
        if (word.empty()) return;
        // The 1 is the joining space: after 70 bytes a word of 8 still fits (79), one of 9 starts
        // a new line. A word too long for any line is not split.
        if (!line.empty() && line.size() + 1 + word.size() > 79) {
            out += line + "\n";
            line.clear();
        }
        // roff reads a dot or an apostrophe at the start of a line as a request; the zero-width \&
        // before it makes it text. Further along the line they are harmless.
        if (line.empty() && (word[0] == '.' || word[0] == '\'')) line = "\\&";
        else if (!line.empty()) line += ' ';
        line += word;
        word.clear();
    };
    for (const char *c = text; *c; c++) {
        if (*c == ' ' || *c == '\n') endWord();
        else if (*c == '\\') word += "\\e";
        else if (*c == '-') word += "\\-";
        else word += *c;
    }
    // The last word has no space after it to end it.
    endWord();
    // No newline at the end, so callers can add punctuation directly after the text; empty text
    // gives an empty string.
    return out + line;
}

// Text in lines of at most 79 characters, for --help.
std::string wrapped(const std::string &text) {
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        // The last word runs to the end of the text; `at` then lands past the end and stops the
        // loop.
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        // Lengths are in bytes, which match characters only while the text is ASCII.
        if (!line.empty() && line.size() + 1 + word.size() > 79) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    // Unlike roff(), this ends the last line itself, so printHelp's formats add no newline after
    // it.
    return out + line + "\n";
}

// .TP takes the line after it as the tag and what follows as the indented body. A name must
// therefore fit on one line of roff(), or its rest would fall into the body.
void roffItems(FILE *out, const char *heading, const Item *items, size_t count) {
    fprintf(out, ".SH %s\n", heading);
    for (size_t i = 0; i < count; i++) fprintf(out, ".TP\n.B %s\n%s\n", roff(items[i].name).c_str(), roff(items[i].text).c_str());
}

// Takes the count from the array's type, so that a table can grow without its call changing.
template <size_t N>
void roffItems(FILE *out, const char *heading, const Item (&items)[N]) {
    roffItems(out, heading, items, N);
}

}  // namespace

void printHelp(FILE *out) {
    fprintf(out, "Usage: %s [--new] [--plain] [--help | -h | --version]\n\n%s\n\n"
                 "Controls (the keys for the console's buttons are mGBA's keyboard defaults):\n",
            PROGRAM, SUMMARY);
    // A first pass finds the widest entry of each column, so that the second can line them up.
    int buttons = 0, keys = 0;
    for (const controls::Control &control : controls::TABLE) {
        // strlen gives a size_t; max<int> brings both sides to int, the type that the * width in
        // the format below requires.
        buttons = std::max<int>(buttons, strlen(control.buttons));
        keys = std::max<int>(keys, strlen(control.keys));
    }
    for (const controls::Control &control : controls::TABLE) {
        fprintf(out, "  %-*s  %-*s  %s\n", buttons, control.buttons, keys, control.keys, control.action);
    }
    fprintf(out, "\nOptions:\n");
    // The width of 11 is fixed: the longest name, "--help, -h", has 10 characters, and one over 11
    // would push its text out of the column.
    for (const Item &option : OPTIONS) fprintf(out, "  %-11s  %s\n", option.name, option.text);
    fprintf(out, "\nIt needs a terminal of at least %d x %d characters. Set NO_COLOR to draw without colour.\n",
            term::Display::width(), term::Display::HEIGHT);
    fprintf(out, "\n%s", wrapped(std::string(PLAIN) + ": " + term::keyWords() + ".").c_str());
    fprintf(out, "\n%s", wrapped(std::string(KEPT) + ". The journal: " + FILES[0].name + ".").c_str());
}

void printManual(FILE *out) {
    fprintf(out, ".TH TOLVANE\\-PLAY 6 %s \"Tolvane %s\" \"Games\"\n", DATE, roff(VERSION).c_str());
    // Tools such as whatis read this line in the form name \- description, so it has to stay on
    // one line.
    fprintf(out, ".SH NAME\n%s \\- %s\n", roff(PROGRAM).c_str(),
            roff("the Tolvane quiz on the books of the Bible, in a terminal").c_str());
    // The font escapes are written straight into the format, since roff() would turn their
    // backslashes into printed ones.
    fprintf(out,
            ".SH SYNOPSIS\n.B %s\n[\\fB\\-\\-new\\fR]\n[\\fB\\-\\-plain\\fR]\n[\\fB\\-\\-help\\fR | \\fB\\-h\\fR | "
            "\\fB\\-\\-version\\fR]\n",
            roff(PROGRAM).c_str());
    fprintf(out, ".SH DESCRIPTION\n%s\n.PP\n", roff(SUMMARY).c_str());
    // The sentence stays under 300 bytes whatever the two numbers are; a text longer than 399
    // would be cut without notice.
    char description[400];
    snprintf(description, sizeof description,
             "The screen asks for the book at a position; scroll through the alphabetical list of the 66 names "
             "with the direction pad and confirm with A. Drawn in a frame, the terminal must be at least %d x %d "
             "characters; a smaller one shows how large it must be until it is resized.",
             term::Display::width(), term::Display::HEIGHT);
    fprintf(out, "%s\n", roff(description).c_str());
    fprintf(out, ".SH CONTROLS\nThe keys for the console's buttons are mGBA's keyboard defaults.\n");
    // Here the keys are the tag and the buttons open the body, the reverse of the columns in
    // printHelp. A control without buttons gets no colon.
    for (const controls::Control &control : controls::TABLE) {
        fprintf(out, ".TP\n.B %s\n%s%s%s\n", roff(control.keys).c_str(), roff(control.buttons).c_str(),
                *control.buttons ? ": " : "", roff(control.action).c_str());
    }
    // .PP ends the indentation of the last control, so this paragraph applies to all of them.
    fprintf(out, ".PP\n%s\n", roff(HELD).c_str());
    // The key words are joined on before roff() runs, so that they are escaped and filled with the
    // rest.
    fprintf(out, ".SH PLAIN MODE\n%s\n", roff((std::string(PLAIN) + ": " + term::keyWords() + ".").c_str()).c_str());
    fprintf(out, ".SH THE KEPT GAME\n%s.\n", roff(KEPT).c_str());
    roffItems(out, "OPTIONS", OPTIONS);
    roffItems(out, "ENVIRONMENT", ENVIRONMENT);
    roffItems(out, "FILES", FILES);
    roffItems(out, "EXIT STATUS", STATUSES);
}

}  // namespace usage
