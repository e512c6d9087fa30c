// The quiz game module: book tables, game state and routines.
#pragma once
#include "textdisp.h"

// The count is part of each type, so a definition that includes this header with another number of
// entries does not compile.
extern const char *bible[66];
extern const char *book_no[66];
extern const char *bible_guess[66];
extern const char *bible_hint[66];

extern CTextDisp td;

extern int current_bk_no, books_guess_no, guess_no, guess_max, correct_cnt, score, gameover, showhint, options;
extern int a, temp, temp2, menuitem, strcomp;
extern volatile int loop;

// C linkage leaves the symbol unmangled, so startup code in C or assembly can call it as plain
// `Main`.
extern "C" int Main();
void MainLoop();
void DisplayMain();
void ClearMidScreen();
int GetKey();
int GetKeyNoWait();
void WaitKey();
void WaitPadup();
void CheckGuess();
void DisplayHint();
void DispayTitle();
void DisplayHelp();
void DisplayReset();
void DisplayMenu();
void GotoABook();
