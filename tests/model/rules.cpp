// The rules model of the quiz, written from the rules alone, to check the game against.
#include "rules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace rules {

// The index here is the position used all through the model, one less than the number on the
// screen: answers[39] is "Matthew", labelled 40.
const char *const answers[BOOKS] = {
    "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
    "I Samuel", "II Samuel", "I Kings", "II Kings", "I Chronicles", "II Chronicles", "Ezra",
    "Nehemiah", "Esther", "Job", "Psalms", "Proverbs", "Ecclesiastes", "Song of Solomon",
    "Isaiah", "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel", "Amos",
    "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah",
    "Malachi", "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "I Corinthians",
    "II Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians", "I Thessalonians",
    "II Thessalonians", "I Timothy", "II Timothy", "Titus", "Philemon", "Hebrews", "James",
    "I Peter", "II Peter", "I John", "II John", "III John", "Jude", "Revelation",
};

namespace {

struct Tables {
    const char *choices[BOOKS];
    std::string hints[BOOKS], labels[BOOKS];
    int choiceFor[BOOKS];

    Tables() {
        std::copy(answers, answers + BOOKS, choices);
        // Compares the text, since a plain sort of the pointers would order them by address. The
        // entries still point at the strings of answers.
        std::sort(choices, choices + BOOKS, [](const char *x, const char *y) { return std::strcmp(x, y) < 0; });
        for (int i = 0; i < BOOKS; i++) {
            std::string name = answers[i];
            size_t space = name.find(' ');
            std::string first = name.substr(0, space);
            bool numeral = space != std::string::npos && (first == "I" || first == "II" || first == "III");
            // A leading numeral is kept with the initial of the word after it, so "II Kings" gives
            // "II K". "Song of Solomon" has a space too, but its first word is no numeral, so it
            // gives "S".
            hints[i] = numeral ? first + " " + name[space + 1] : std::string(1, name[0]);
            labels[i] = std::to_string(i + 1);
            // Each answer is among the choices, so the search always finds one: "Genesis",
            // position 0, is choice 12.
            choiceFor[i] = int(std::find_if(choices, choices + BOOKS,
                                            [&](const char *c) { return name == c; }) - choices);
        }
    }
};

const Tables &tables() {
    static const Tables t;
    return t;
}

bool sameIgnoringCase(const char *x, const char *y) {
    for (; *x && *y; x++, y++)
        if (std::tolower((unsigned char)*x) != std::tolower((unsigned char)*y)) return false;
    // The loop stops at the end of the shorter string, so this is true only if both ended
    // together; a name that merely begins like the other does not match.
    return *x == *y;
}

// Turns a single held key into its bit number plus one, matching Code: START is bit 3 and gives 4.
// No key, a chord or a bit outside ALL_KEYS gives 0, so callers look at held as well to tell a
// chord from a release.
int codeOf(uint16_t held) {
    if (held == 0 || (held & (held - 1)) != 0 || (held & ~ALL_KEYS) != 0) return 0;
    int code = 1;
    while (!(held & 1)) held >>= 1, code++;
    return code;
}

enum Code { KA = 1, KB, KSELECT, KSTART, KRIGHT, KLEFT, KUP, KDOWN, KR, KL };

const char *const TITLE = "     Tolvane", *const SUBTITLE = "     for Gameboy Advance";
const char *const GAME_OVER[3] = {"Game Over!", "Press Start Button", "to start over"};

}  // namespace

// None of these four lookups checks its index, which must be 0 to 65.
const char *choice(int index) { return tables().choices[index]; }
const std::string &hintFor(int position) { return tables().hints[position]; }
const std::string &labelFor(int position) { return tables().labels[position]; }
int choiceFor(int position) { return tables().choiceFor[position]; }

Press Press::tap(uint16_t held, int reads) { return Press().then(held, reads); }

// A press has room for three stages and count is not checked here, so callers may add no more than
// that.
Press &Press::then(uint16_t held, int reads) {
    stages[count++] = {held, reads};
    return *this;
}

std::string describe(const Press &press) {
    static const char *const names[10] = {"A", "B", "Sel", "St", "Rt", "Lt", "Up", "Dn", "R", "L"};
    std::string out;
    for (int s = 0; s < press.count; s++) {
        if (s) out += '>';
        const Press::Stage &stage = press.stages[s];
        bool first = true;
        for (int k = 0; k < 10; k++) {
            if (!(stage.held & (1 << k))) continue;
            if (!first) out += '+';
            out += names[k];
            first = false;
        }
        if (stage.reads > 1) out += " x" + std::to_string(stage.reads);
    }
    return out;
}

const char *viewName(View view) {
    switch (view) {
    case View::Title: return "title";
    case View::Help: return "help";
    case View::Main: return "main screen";
    case View::Reset: return "reset dialog";
    case View::Menu: return "menu";
    case View::Picker: return "picker";
    case View::MenuHelp: return "help from the menu";
    }
    return "?";
}

Rules::Rules() : g_{0, 0, 1, 0, 0, 0, 1, 0, 3, 10000} {}

void Rules::apply(const Press &press) {
    for (int s = 0; s < press.count; s++) {
        // A second read of the same keys can still act (the next key loop sees them too);
        // any further reads change nothing.
        feed(press.stages[s].held);
        if (press.stages[s].reads > 1) feed(press.stages[s].held);
    }
    // Two released reads are enough to go from PadUp through KeyUp back to Poll, and the others
    // then change nothing. KeyUpChord is not left this way, so it carries over into the next
    // press.
    for (int i = 0; i < 4; i++) feed(0);
}

// One read of the key register by the game, wherever it is waiting.
void Rules::feed(uint16_t held) {
    int code = codeOf(held);
    switch (wait_) {
    case Wait::Poll:
        if (!code) return;
        if (view_ == View::Main) {
            mainKey(code);
        } else {
            // Outside the main screen a key is only remembered here; dialogKey acts on it once a
            // read shows no key held.
            pending_ = code;
            wait_ = Wait::PadUp;
        }
        return;
    case Wait::PadUp:
        if (held) return;
        // Set before dialogKey runs, because going back to the main screen changes the wait to
        // KeyUp, and that must not be overwritten.
        wait_ = Wait::Poll;
        if (view_ == View::Main) {
            redraw();
            wait_ = Wait::KeyUp;
        } else {
            dialogKey(pending_);
        }
        return;
    case Wait::KeyUp:
        // A release ends the wait, a single key prolongs it, and a chord moves it to KeyUpChord.
        if (!held) wait_ = Wait::Poll;
        else if (!code) wait_ = Wait::KeyUpChord;
        return;
    case Wait::KeyUpChord:
        // Only a key held alone leads out, and then just to KeyUp, where it must be released. So
        // if A+B is let go at once, the next A does nothing and the one after it acts.
        if (code) wait_ = Wait::KeyUp;
        return;
    }
}

void Rules::mainKey(int code) {
    // Without this, the redraw after the next key would show the hint again and charge another
    // point. B leaves the flag set, so each further B is charged anew.
    if (code != KB) g_.showhint = 0;
    int &choice = g_.books_guess_no;
    switch (code) {
    case KA:
        checkGuess();
        // Must follow checkGuess, which can leave the position at 66; redraw caps it and takes the
        // new counts to the screen.
        redraw();
        wait_ = Wait::KeyUp;
        return;
    case KSELECT:
        menuitem_ = g_.options;
        view_ = View::Menu;
        wait_ = Wait::Poll;
        return;
    case KSTART:
        clearMid();
        // The first entry of mid_ is screen row 6, so an index is written as the row number less
        // 6.
        mid_[8 - 6] = "Reset game?";
        mid_[9 - 6] = "A - Reset";
        mid_[10 - 6] = "B - Cancel";
        // There is no redraw on the way into this dialog, so the numbers behind the question are
        // those last drawn, even if a hint has since cost a point.
        view_ = View::Reset;
        wait_ = Wait::Poll;
        return;
    case KR:
    case KL:
        // These keys change no choice, but the redraw brings a hint's charge onto the screen.
        redraw();
        wait_ = Wait::KeyUp;
        return;
    case KB:
        if (g_.gameover != 1) g_.showhint = 1;
        break;
    case KRIGHT: choice = choice > 57 ? 0 : choice + 8; break;
    case KLEFT: choice = choice <= 8 ? 0 : choice - 8; break;
    case KUP: choice = choice > 64 ? 0 : choice + 1; break;
    case KDOWN: choice = choice <= 0 ? 65 : choice - 1; break;
    }
    // B and the directions are drawn only after the release, when feed calls redraw; A, R and L
    // are drawn at once.
    wait_ = Wait::PadUp;
}

// A dialog's key, acted on once it has been released and debounced.
void Rules::dialogKey(int code) {
    int &position = g_.current_bk_no;
    switch (view_) {
    case View::Title:
        if (code == KSTART) view_ = View::Help;
        return;
    case View::Help:
    case View::MenuHelp:
        if (code == KSTART) enterMain();
        return;
    case View::Reset:
        // The menu's options value outlives a reset. showhint needs no clearing, as the Start that
        // opened this dialog did it in mainKey.
        if (code == KA) {
            g_.current_bk_no = 0;
            g_.guess_no = 1;
            g_.correct_cnt = 0;
            g_.books_guess_no = 0;
            g_.gameover = 0;
            g_.score = 0;
        }
        if (code == KA || code == KB) {
            view_ = View::Main;
            clearMid();
            redraw();
            wait_ = Wait::KeyUp;
        }
        return;
    case View::Menu:
        if (code == KUP) g_.options = g_.options <= 1 ? 5 : g_.options - 1;
        if (code == KDOWN) g_.options = g_.options > 4 ? 1 : g_.options + 1;
        menuitem_ = g_.options;
        if (code != KA) return;
        switch (menuitem_) {
        // Only the position moves: score, guess count and gameover stay as they were, so a
        // finished game remains finished until it is reset.
        case 1: position = 39; break;
        case 2: position = 0; break;
        case 3:
            // Kept so that B in the picker can put the old position back. B does not leave the
            // picker; A does.
            temp2_ = position;
            view_ = View::Picker;
            return;
        case 4: view_ = View::MenuHelp; return;
        }
        // Reached by items 1, 2 and 5; the last goes back with nothing changed.
        enterMain();
        return;
    case View::Picker:
        switch (code) {
        case KA: enterMain(); return;
        case KB: position = temp2_; break;
        case KRIGHT:
        case KR:
            // Steps of ten never wrap: 55 goes to 65, while 56 and above stay put. Single steps do
            // wrap, from 65 to 0 and back.
            if (position <= 55) position += 10;
            break;
        case KLEFT:
        case KL:
            if (position >= 10) position -= 10;
            break;
        case KUP: position = position == 65 ? 0 : position + 1; break;
        case KDOWN: position = position == 0 ? 65 : position - 1; break;
        }
        return;
    case View::Main:
        return;
    }
}

// Back to the main screen from a screen that cleared the console.
void Rules::enterMain() {
    view_ = View::Main;
    clearMid();
    redraw();
    wait_ = Wait::KeyUp;
}

// One pass of the main loop drawing its screen, and the hint line when asked for.
void Rules::redraw() {
    // The last answer leaves the position at 66, one past the tables. It has to be capped before
    // the hint and the label are looked up by it.
    if (g_.current_bk_no > 65) g_.current_bk_no = 65;
    // The numbers are copied before the hint is charged, so the screen lags behind: with a score
    // of 5, a hint leaves 5 on the screen and 4 in g_ until the next redraw.
    drawn_ = {g_.current_bk_no, g_.books_guess_no, g_.guess_no, g_.correct_cnt, g_.score};
    if (g_.showhint == 1) {
        clearMid();
        mid_[11 - 6] = "Hint:";
        mid_[12 - 6] = "Starts with: " + hintFor(g_.current_bk_no);
        g_.score -= 1;
    }
}

void Rules::clearMid() {
    for (auto &row : mid_) row.clear();
}

void Rules::checkGuess() {
    const int guessMax = g_.guess_max;
    clearMid();
    int &position = g_.current_bk_no;
    bool right = sameIgnoringCase(choice(g_.books_guess_no), answers[position]);
    // Once the game is over, A only puts the closing text back, and neither score nor counts
    // change.
    if (g_.gameover == 1) {
        for (int i = 0; i < 3; i++) mid_[11 - 6 + i] = GAME_OVER[i];
        return;
    }
    if (!right) {
        // With guess_max at 3, two wrong answers take guess_no from 1 to 3, each with the "Sorry"
        // line. The third takes it to 4, so the second test also holds, replaces that line with
        // the answer, sets the count back to 1 and takes off 5 points.
        if (g_.guess_no <= guessMax) {
            g_.guess_no++;
            mid_[9 - 6] = "Sorry, try again...";
        }
        if (g_.guess_no > guessMax) {
            mid_[9 - 6] = "Nope! Answer was...";
            g_.guess_no = 1;
            // Copied before the position moves on, or the next book's name would be shown.
            mid_[10 - 6] = answers[position];
            position++;
            g_.score -= 5;
        }
    } else {
        position++;
        mid_[8 - 6] = "Correct!!....";
        mid_[9 - 6] = answers[position - 1];
        g_.guess_no = 1;
        g_.correct_cnt++;
        g_.score += 10;
    }
    // Either verdict on the last book gets here. The text goes on rows 11 to 13, so the verdict on
    // rows 8 to 10 stays visible above it.
    if (position == 66) {
        g_.gameover = 1;
        for (int i = 0; i < 3; i++) mid_[11 - 6 + i] = GAME_OVER[i];
    }
}

Rows Rules::rows() const {
    Rows r;
    auto titleBlock = [&] {
        r[0] = TITLE;
        r[1] = SUBTITLE;
    };
    switch (view_) {
    case View::Title:
        r[18] = "      Press Start";
        break;
    case View::Help:
    case View::MenuHelp: {
        static const char *const lines[] = {"A Btn - Check ans", "B Btn - Hint", "Up    - Book Up",
                                            "Down  - Book Dwn", "Right - Page Up", "Left  - Page Down",
                                            "Start - Reset", "Select- Options"};
        titleBlock();
        for (int i = 0; i < 8; i++) r[3 + i] = lines[i];
        r[14] = "Press Start";
        break;
    }
    case View::Main:
    case View::Reset:
        titleBlock();
        // Taken from drawn_ and not from g_, since the screen keeps the values of the last redraw.
        // The menu and the picker below read g_ directly.
        r[3] = "Enter Book #: " + labelFor(drawn_.position);
        r[5] = choice(drawn_.choice);
        for (int i = 0; i < 9; i++) r[6 + i] = mid_[i];
        r[15] = "Guess count:" + std::to_string(drawn_.guess);
        r[16] = "Correct count:" + std::to_string(drawn_.correct);
        r[17] = "Score : " + std::to_string(drawn_.score);
        r[19] = "by:Brannoch";
        break;
    case View::Menu: {
        static const char *const labels[] = {"start at NT", "start at OT", "goto a book", "view help", "Exit"};
        titleBlock();
        for (int i = 0; i < 5; i++) r[4 + i] = std::string(i + 1 == g_.options ? "--> " : "    ") + labels[i];
        break;
    }
    case View::Picker:
        titleBlock();
        r[6] = "press A button when done";
        r[8] = "please enter a book from";
        r[9] = "1 to 66";
        r[11] = "Press B to reset book";
        r[13] = "goto book #: " + labelFor(g_.current_bk_no);
        break;
    }
    return r;
}

// One bit for each row. On the title screen only row 18 is foretold, so mismatch passes over the
// rest.
uint32_t Rules::knownRows() const { return view_ == View::Title ? 1u << 18 : (1u << ROWS) - 1; }

std::string Rules::mismatch(const Globals &got, const Rows &gotRows) const {
    std::string out;
    auto field = [&](const char *name, int want, int have) {
        if (want != have)
            out += std::string(name) + ": expected " + std::to_string(want) + ", got " + std::to_string(have) + "\n";
    };
    field("current_bk_no", g_.current_bk_no, got.current_bk_no);
    field("books_guess_no", g_.books_guess_no, got.books_guess_no);
    field("guess_no", g_.guess_no, got.guess_no);
    field("correct_cnt", g_.correct_cnt, got.correct_cnt);
    field("score", g_.score, got.score);
    field("gameover", g_.gameover, got.gameover);
    field("options", g_.options, got.options);
    field("showhint", g_.showhint, got.showhint);
    field("guess_max", g_.guess_max, got.guess_max);
    field("loop", g_.loop, got.loop);
    Rows want = rows();
    uint32_t known = knownRows();
    for (int r = 0; r < ROWS; r++)
        if ((known >> r & 1) && want[r] != gotRows[r])
            out += "row " + std::to_string(r) + ": expected \"" + want[r] + "\", got \"" + gotRows[r] + "\"\n";
    // The heading is added only when something differs, so an empty result still means agreement.
    if (!out.empty()) out = std::string("on the ") + viewName(view_) + ":\n" + out;
    return out;
}

}  // namespace rules
