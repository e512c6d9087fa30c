// Asks the terminfo library, whose header's many names stay in this file.
#include "terminfo.h"

#include <term.h>
#include <unistd.h>

namespace terminfo {

CursorAddressing cursorAddressing(const char *name) {
    int found = 0;
    if (setupterm(name, STDOUT_FILENO, &found) != 0) {
        // 1: an entry, but of a hardcopy terminal; 0: none here (or a generic one); -1: no database.
        return found == 1 ? CursorAddressing::NO : CursorAddressing::NO_ENTRY;
    }
    const char *address = tigetstr("cup");
    const bool has = address != nullptr && address != reinterpret_cast<char *>(-1);
    del_curterm(cur_term);
    return has ? CursorAddressing::YES : CursorAddressing::NO;
}

}  // namespace terminfo
