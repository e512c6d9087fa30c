# Writes OUT, the player's version: git describe where SOURCE_DIR is a git checkout of its own,
# otherwise the build's date. OUT is only rewritten when the version changes.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --show-toplevel
  OUTPUT_VARIABLE top RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(version "")
if(NOT failed)
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${SOURCE_DIR}" source)
  if(top STREQUAL source)
    execute_process(COMMAND git --no-optional-locks -C "${SOURCE_DIR}" describe --tags --always --dirty
      OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(version STREQUAL "")
  string(TIMESTAMP version "%Y-%m-%d" UTC)
endif()
file(WRITE "${OUT}.new" "#define TOLVANE_VERSION \"${version}\"\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
