// What a terminal's compiled terminfo entry says about cursor addressing.
#pragma once

namespace term {

enum class CursorAddressing { YES, NO, NO_ENTRY };

// Looks `name` up where the terminfo library would: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS
// and the system's directories.
CursorAddressing cursorAddressing(const char *name);

}  // namespace term
