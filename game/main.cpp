// The quiz game module: book tables, game state, main loop, every screen and dialog.
#include <strings.h>

#include "game.h"
#include "hw.h"
#include "keypad.h"

// Book names in the order of play. current_bk_no indexes this table, book_no and bible_hint alike,
// so a book must keep the same index in all three.
HW_DATA const char *bible[66] = {
    "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
    "I Samuel", "II Samuel", "I Kings", "II Kings", "I Chronicles", "II Chronicles", "Ezra",
    "Nehemiah", "Esther", "Job", "Psalms", "Proverbs", "Ecclesiastes", "Song of Solomon", "Isaiah",
    "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel", "Amos", "Obadiah", "Jonah",
    "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah", "Malachi", "Matthew", "Mark",
    "Luke", "John", "Acts", "Romans", "I Corinthians", "II Corinthians", "Galatians", "Ephesians",
    "Philippians", "Colossians", "I Thessalonians", "II Thessalonians", "I Timothy", "II Timothy",
    "Titus", "Philemon", "Hebrews", "James", "I Peter", "II Peter", "I John", "II John", "III John",
    "Jude", "Revelation",
};

HW_DATA const char *book_no[66] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17",
    "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32", "33",
    "34", "35", "36", "37", "38", "39", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49",
    "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "60", "61", "62", "63", "64", "65",
    "66",
};

// The same 66 names in alphabetical order, indexed by books_guess_no. Answers are checked by text,
// not by index, so a spelling must match its twin in bible apart from case; Genesis is at 0 there
// and at 12 here.
HW_DATA const char *bible_guess[66] = {
    "Acts", "Amos", "Colossians", "Daniel", "Deuteronomy", "Ecclesiastes", "Ephesians", "Esther",
    "Exodus", "Ezekiel", "Ezra", "Galatians", "Genesis", "Habakkuk", "Haggai", "Hebrews", "Hosea",
    "I Chronicles", "I Corinthians", "I John", "I Kings", "I Peter", "I Samuel", "I Thessalonians",
    "I Timothy", "II Chronicles", "II Corinthians", "II John", "II Kings", "II Peter", "II Samuel",
    "II Thessalonians", "II Timothy", "III John", "Isaiah", "James", "Jeremiah", "Job", "Joel",
    "John", "Jonah", "Joshua", "Jude", "Judges", "Lamentations", "Leviticus", "Luke", "Malachi",
    "Mark", "Matthew", "Micah", "Nahum", "Nehemiah", "Numbers", "Obadiah", "Philemon",
    "Philippians", "Proverbs", "Psalms", "Revelation", "Romans", "Ruth", "Song of Solomon", "Titus",
    "Zechariah", "Zephaniah",
};

// A leading numeral is part of the hint: I Samuel gives "I S", not "I".
HW_DATA const char *bible_hint[66] = {
    "G", "E", "L", "N", "D", "J", "J", "R", "I S", "II S", "I K", "II K", "I C", "II C", "E", "N",
    "E", "J", "P", "P", "E", "S", "I", "J", "L", "E", "D", "H", "J", "A", "O", "J", "M", "N", "H",
    "Z", "H", "Z", "M", "M", "M", "L", "J", "A", "R", "I C", "II C", "G", "E", "P", "C", "I T",
    "II T", "I T", "II T", "T", "P", "H", "J", "I P", "II P", "I J", "II J", "III J", "J", "R",
};

HW_BSS CTextDisp td;

// current_bk_no runs from 0 to 65 and is 66 only from the last book's end in CheckGuess until the
// next DisplayMain. books_guess_no stays within 0 to 65, and guess_no is back within 1 to
// guess_max when CheckGuess returns.
HW_BSS int current_bk_no, books_guess_no, guess_no, guess_max, correct_cnt, score, gameover, showhint, options;
// The latest key code passes between the input routines and their callers in a, which WaitPadup
// clears. In the dialogs temp tells the inner loop to stop: 99 means done.
HW_BSS int a, temp, temp2, menuitem, strcomp;
// Volatile, so that the compiler keeps the empty counting loop in WaitPadup.
HW_BSS volatile int loop;

#define TITLE_BLOCK "     Tolvane\n     for Gameboy Advance\n"
#define GAME_OVER_TEXT "Game Over!\nPress Start Button\nto start over\n"
#define BLANK_19 "                   \n"
#define CONTACT_EMAIL "quiz@example.org"
#define CONTACT_WEB "www.example.org"

// The codes from KEY_A on must follow the order of keyValues, because KeyCodeOf returns an index
// plus 1.
enum { KEY_NONE, KEY_A, KEY_B, KEY_SELECT, KEY_START, KEY_RIGHT, KEY_LEFT, KEY_UP, KEY_DOWN, KEY_R, KEY_L };

// Register value with exactly that key held, by key code - 1.
static const uint16_t keyValues[10] = {
    keypad::holding(keypad::A),     keypad::holding(keypad::B),    keypad::holding(keypad::SELECT),
    keypad::holding(keypad::START), keypad::holding(keypad::RIGHT), keypad::holding(keypad::LEFT),
    keypad::holding(keypad::UP),    keypad::holding(keypad::DOWN), keypad::holding(keypad::R),
    keypad::holding(keypad::L)};

// The whole register value is compared, so two keys held together match no entry and give
// KEY_NONE, just as no key does.
static int KeyCodeOf(uint16_t value) {
    for (int i = 0; i < 10; i++)
        if (value == keyValues[i]) return i + 1;
    return KEY_NONE;
}

static uint16_t ReadKeys() { return hw::read(hw::KEYINPUT).bits(); }

int GetKey() {
    a = KEY_NONE;
    do {
        a = KeyCodeOf(ReadKeys());
    } while (a == KEY_NONE);
    return a;
}

int GetKeyNoWait() {
    int code = KeyCodeOf(ReadKeys());
    if (code != KEY_NONE) {
        a = code;
        WaitPadup();
    }
    // WaitPadup has cleared a by now, so the code survives only in the local copy; callers that
    // need it in a must store the result.
    return code;
}

void WaitPadup() {
    while (ReadKeys() != keypad::ALL_RELEASED) {
    }
    a = KEY_NONE;
    for (loop = 0; loop <= 9999; loop = loop + 1) {
    }
}

void WaitKey() {
    for (;;) {
        uint16_t value = ReadKeys();
        if (value == keypad::ALL_RELEASED) {
            a = KEY_NONE;
            break;
        }
        // A key held alone is taken from this reading: a second read could miss its release.
        int code = KeyCodeOf(value);
        a = code != KEY_NONE ? code : GetKey();
    }
    WaitPadup();
}

static void WaitStart() {
    do {
        // Storing the returned code puts back what WaitPadup cleared; without it the loop would
        // never see KEY_START.
        a = GetKeyNoWait();
    } while (a != KEY_START);
}

extern "C" int Main() {
    books_guess_no = 0;
    current_bk_no = 0;
    guess_no = 1;
    guess_max = 3;
    correct_cnt = 0;
    gameover = 0;
    score = 0;
    options = 1;
    showhint = 0;

    DispayTitle();
    WaitStart();
    DisplayHelp();
    WaitStart();
    td.Clear();
    // One pass draws the screen, adds the hint if B asked for it, and handles one press.
    // DisplayMain must come before DisplayHint because it brings current_bk_no back to at most 65,
    // which keeps the bible_hint index in range.
    for (;;) {
        DisplayMain();
        if (showhint == 1) DisplayHint();
        MainLoop();
    }
}

void MainLoop() {
    // A key still held from the pass before must come up first, or GetKey would act on the same
    // press again. CheckGuess depends on this, since it returns without waiting for A's release.
    WaitKey();
    GetKey();
    if (a != KEY_B) showhint = 0;
    switch (a) {
    case KEY_A:
        CheckGuess();
        break;
    case KEY_B:
        // Only the flag is set here; Main draws the hint after the next DisplayMain, and each such
        // press of B costs a point.
        if (gameover != 1) showhint = 1;
        WaitPadup();
        break;
    case KEY_SELECT:
        DisplayMenu();
        WaitPadup();
        break;
    case KEY_START:
        DisplayReset();
        break;
    case KEY_RIGHT:
        // Pages by 8 names: 57 goes to 65, the last name, while 58 and above go to 0.
        books_guess_no = books_guess_no > 57 ? 0 : books_guess_no + 8;
        WaitPadup();
        break;
    case KEY_LEFT:
        books_guess_no = books_guess_no <= 8 ? 0 : books_guess_no - 8;
        WaitPadup();
        break;
    case KEY_UP:
        books_guess_no = books_guess_no > 64 ? 0 : books_guess_no + 1;
        WaitPadup();
        break;
    case KEY_DOWN:
        books_guess_no = books_guess_no <= 0 ? 65 : books_guess_no - 1;
        WaitPadup();
        break;
    default:  // R and L do nothing here
        break;
    }
}

void DisplayMain() {
    // After the last book CheckGuess leaves 66 here, one past the tables; a finished game stays on
    // 65.
    if (current_bk_no > 65) current_bk_no = 65;
    td.SetPosition(0, 0);
    td.Printf(TITLE_BLOCK "\n");
    td.SetPosition(0, 3);
    td.Printf("Enter Book #: %s", book_no[current_bk_no]);
    td.SetPosition(0, 5);
    td.Printf("                         ");
    td.SetPosition(0, 5);
    td.Printf("%s", bible_guess[books_guess_no]);
    td.SetPosition(0, 15);
    td.Printf("Guess count:%d\n", guess_no);
    td.Printf("Correct count:%d\n", correct_cnt);
    td.SetPosition(0, 17);
    td.Printf("Score : %d\n", score);
    td.SetPosition(0, 19);
    td.Printf("by:Brannoch");
}

void ClearMidScreen() {
    td.SetPosition(0, 6);
    td.Printf(BLANK_19 BLANK_19 BLANK_19);
    td.Printf(BLANK_19 BLANK_19 BLANK_19);
    td.Printf(BLANK_19 BLANK_19);
}

void CheckGuess() {
    td.Clear();
    td.SetPosition(0, 0);
    td.Printf("Tolvane");
    strcomp = strcasecmp(bible_guess[books_guess_no], bible[current_bk_no]);

    if (gameover == 1) {
        ClearMidScreen();
        td.SetPosition(0, 11);
        td.Printf(GAME_OVER_TEXT);
    }

    // With guess_max at 3, the first two wrong answers raise guess_no to 2 and 3 and leave the
    // book standing. The third raises it to 4, so the second test holds within the same press: the
    // answer is revealed over the retry line, 5 points go, and guess_no restarts at 1 for the next
    // book.
    if (strcomp != 0 && current_bk_no <= 65 && gameover != 1) {
        if (guess_no <= guess_max) {
            guess_no++;
            ClearMidScreen();
            td.SetPosition(0, 9);
            td.Printf("Sorry, try again...      \n");
        }
        if (guess_no > guess_max) {
            td.SetPosition(0, 9);
            td.Printf("Nope! Answer was...      \n");
            guess_no = 1;
            td.Printf("%s", bible[current_bk_no]);
            current_bk_no++;
            score -= 5;
            td.SetPosition(0, 0);
        }
    } else if (strcomp == 0 && current_bk_no <= 65 && gameover != 1) {
        current_bk_no++;
        td.SetPosition(0, 8);
        td.Printf("Correct!!....     \n" BLANK_19 BLANK_19 BLANK_19 BLANK_19);
        td.SetPosition(0, 9);
        td.Printf("%s", bible[current_bk_no - 1]);
        guess_no = 1;
        correct_cnt++;
        score += 10;
        td.SetPosition(0, 0);
    }

    // Reached from 65 by a right answer or by the wrong one that uses up the guesses. Later
    // presses of A find 65 here after DisplayMain's limit, and get their text from the gameover
    // branch above.
    if (current_bk_no == 66) {
        gameover = 1;
        td.SetPosition(0, 11);
        td.Printf(BLANK_19 BLANK_19 BLANK_19 BLANK_19);
        td.SetPosition(0, 11);
        td.Printf(GAME_OVER_TEXT);
    }

    td.SetPosition(0, 15);
    td.Printf("Guess count:%d  \n", guess_no);
    td.Printf("Correct count:%d  \n", correct_cnt);
    td.SetPosition(0, 0);
}

void DisplayHint() {
    ClearMidScreen();
    td.SetPosition(0, 11);
    td.Printf("Hint: ");
    td.Printf("\nStarts with: %s", bible_hint[current_bk_no]);
    score -= 1;
}

void DispayTitle() {
    td.Printf(TITLE_BLOCK "\n");
    td.Printf("    by: Brannoch");
    td.Printf("\n\n\n\n\n\n\nE-mail:    " CONTACT_EMAIL);
    td.Printf("\nHome Page: " CONTACT_WEB);
    td.Printf("\n\n\n\n\n\n\n      Press Start\n");
    WaitPadup();
}

void DisplayHelp() {
    static const char *const lines[8] = {
        "\nA Btn - Check ans", "\nB Btn - Hint",      "\nUp    - Book Up", "\nDown  - Book Dwn",
        "\nRight - Page Up",   "\nLeft  - Page Down", "\nStart - Reset",   "\nSelect- Options",
    };
    td.Clear();
    td.SetPosition(0, 0);
    td.Printf(TITLE_BLOCK);
    for (const char *line : lines) td.Printf("%s", line);
    td.Printf("\n\n\n\nPress Start");
    // Waits out any key still held, so that the WaitStart following in both callers needs a fresh
    // press of START.
    WaitPadup();
}

void DisplayReset() {
    ClearMidScreen();
    td.SetPosition(0, 8);
    td.Printf("Reset game?");
    td.Printf("\nA - Reset\nB - Cancel");
    a = KEY_NONE;
    temp = 0;
    while (temp != 99) {
        // The first code returned may be the START that opened the dialog, handed over once it is
        // released; it is neither A nor B, so the loop goes on.
        a = GetKeyNoWait();
        if (a == KEY_A || a == KEY_B) temp = 99;
    }
    if (a == KEY_A) {
        current_bk_no = 0;
        guess_no = 1;
        correct_cnt = 0;
        books_guess_no = 0;
        gameover = 0;
        score = 0;
        ClearMidScreen();
        td.SetPosition(0, 3);
        // The trailing spaces wipe the second digit of an old number, because DisplayMain prints
        // the new one without padding.
        td.Printf("Enter Book #: 1  ");
    } else {
        ClearMidScreen();
    }
}

void DisplayMenu() {
    static const char *const labels[5] = {"start at NT", "start at OT", "goto a book", "view help  ", "Exit       "};
    td.Clear();
    // The inner loop ends on temp, the outer one on a. UP and DOWN set temp alone, and WaitPadup
    // has left a at KEY_NONE, so the list is drawn again with the arrow on its new line.
    do {
        td.SetPosition(0, 0);
        td.Printf(TITLE_BLOCK "\n");
        menuitem = options;
        for (int line = 1; line <= 5; line++) {
            td.SetPosition(0, 3 + line);
            td.Printf(line == options ? "--> %s" : "    %s", labels[line - 1]);
        }
        temp = 0;
        while (temp != 99) {
            switch (GetKeyNoWait()) {
            case KEY_A:
                temp = 99;
                a = KEY_A;
                break;
            case KEY_UP:
                // Wraps within 1 to 5. The value outlives the menu, so the next opening starts at
                // the line last chosen.
                options = options <= 1 ? 5 : options - 1;
                temp = 99;
                break;
            case KEY_DOWN:
                options = options > 4 ? 1 : options + 1;
                temp = 99;
                break;
            default:
                break;
            }
        }
    } while (a != KEY_A);

    switch (menuitem) {
    case 1:
        // Index 39 is Matthew. Only the position moves; the score and both counts stand.
        current_bk_no = 39;
        break;
    case 2:
        current_bk_no = 0;
        break;
    case 3:
        GotoABook();
        WaitPadup();
        break;
    case 4:
        DisplayHelp();
        WaitStart();
        break;
    default:
        break;
    }
    WaitPadup();
    td.Clear();
}

void GotoABook() {
    // The keys below change current_bk_no directly, so its value on entry is kept for B to
    // restore.
    temp2 = current_bk_no;
    td.Clear();
    do {
        td.SetPosition(0, 0);
        td.Printf(TITLE_BLOCK "\n");
        td.SetPosition(0, 6);
        td.Printf("press A button when done");
        td.SetPosition(0, 8);
        td.Printf("please enter a book from \n1 to 66 \n\nPress B to reset book\n\n");
        td.Printf("goto book #: %s", book_no[current_bk_no]);
        temp = 0;
        while (temp != 99) {
            switch (GetKeyNoWait()) {
            case KEY_A:
                a = KEY_A;
                temp = 99;
                break;
            case KEY_B:
                // B restores the position but stays in the picker, since only A ends the outer
                // loop.
                current_bk_no = temp2;
                a = KEY_B;
                temp = 99;
                break;
            case KEY_RIGHT:
            case KEY_R:
                // A step that would pass the end is ignored, not cut short: 55 goes to 65, but 56
                // stays.
                if (current_bk_no <= 55) current_bk_no += 10;
                temp = 99;
                break;
            case KEY_LEFT:
            case KEY_L:
                if (current_bk_no >= 10) current_bk_no -= 10;
                temp = 99;
                break;
            case KEY_UP:
                // Single steps wrap, so the number shown goes from 66 to 1, and DOWN takes it
                // back.
                current_bk_no = current_bk_no == 65 ? 0 : current_bk_no + 1;
                temp = 99;
                break;
            case KEY_DOWN:
                current_bk_no = current_bk_no == 0 ? 65 : current_bk_no - 1;
                temp = 99;
                break;
            default:
                break;
            }
        }
    } while (a != KEY_A);
    WaitPadup();
    td.Clear();
}
