// What the player says of itself: --help, --version and its manual page.
#pragma once
#include <stdio.h>

namespace usage {

extern const char PROGRAM[];
// git describe of the checkout it was built from, or the build's date.
extern const char VERSION[];

void printHelp(FILE *out);
// The manual page, in the man macros of roff.
void printManual(FILE *out);

}  // namespace usage
