# Writes OUT, the player's version and its date: git describe and the commit's date where
# SOURCE_DIR is a git checkout of its own, otherwise the build's date for both. OUT is only
# rewritten when they change.
include("${SOURCE_DIR}/cmake/version.cmake")
source_version("${SOURCE_DIR}" version)
string(TIMESTAMP date "%Y-%m-%d" UTC)
if(version STREQUAL "")
  set(version "${date}")
else()
  execute_process(COMMAND git --no-optional-locks -C "${SOURCE_DIR}" log -1 --format=%cs HEAD
    OUTPUT_VARIABLE committed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(committed MATCHES "^[0-9]+-[0-9]+-[0-9]+$")
    set(date "${committed}")
  endif()
endif()
file(WRITE "${OUT}.new" "#define TOLVANE_VERSION \"${version}\"\n#define TOLVANE_DATE \"${date}\"\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
