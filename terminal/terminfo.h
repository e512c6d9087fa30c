// What the terminfo database says about a terminal's cursor addressing.
#pragma once

// Not in term::, whose name the terminfo library's header takes for a type.
namespace terminfo {

enum class CursorAddressing { YES, NO, NO_ENTRY };

CursorAddressing cursorAddressing(const char *name);

}  // namespace terminfo
