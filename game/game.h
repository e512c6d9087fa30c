// The quiz game module: book tables, game state and routines.
#pragma once
#include "textdisp.h"

extern const char *bible[66];
extern const char *book_no[66];
extern const char *bible_guess[66];
extern const char *bible_hint[66];

extern CTextDisp td;

extern int current_bk_no, books_guess_no, guess_no, guess_max, correct_cnt, score, gameover, showhint, options;
extern int a, temp, temp2, menuitem, strcomp;
extern volatile int loop;

// Sets the game state, shows the title and help screens, then runs the main loop for ever.
extern "C" int Main();
// One key press of the main screen: waits for it and acts on it.
void MainLoop();
void DisplayMain();
// Blanks the middle area: row 6 in columns 0-18 and rows 7-14.
void ClearMidScreen();
// Waits until one key is held alone; returns its key code (also left in `a`). Unlike the
// console's CTextDisp::GetKey, which returns the raw key register at once.
int GetKey();
// The key code held now, 0 for none or several; a key found is waited out with WaitPadup.
int GetKeyNoWait();
// Waits until no key is held, then for the debounce delay.
void WaitKey();
// Waits until every key is released, then counts the debounce delay.
void WaitPadup();
// Checks the selected name against the book at the position; scores and writes the verdict.
void CheckGuess();
// Shows the first letter of the answer and takes a point for it.
void DisplayHint();
void DispayTitle();
void DisplayHelp();
// Asks whether to reset: A starts a new game at position 1, B goes back.
void DisplayReset();
// The options menu: start at the New or the Old Testament, the picker, help, or leave.
void DisplayMenu();
// The picker: any position from 1 to 66.
void GotoABook();
