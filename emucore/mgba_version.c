/* Prints the version of the libmgba it is linked with, for the configure-time check. */
#include <stdio.h>

#include <mgba/core/version.h>

int main(void) {
    fputs(projectVersion, stdout);
    return 0;
}
