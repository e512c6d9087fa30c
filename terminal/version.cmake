# Writes OUT, the player's version: git describe where SOURCE_DIR is a git checkout of its own,
# otherwise the build's date. OUT is only rewritten when the version changes.
include("${SOURCE_DIR}/cmake/version.cmake")
source_version("${SOURCE_DIR}" version)
if(version STREQUAL "")
  string(TIMESTAMP version "%Y-%m-%d" UTC)
endif()
file(WRITE "${OUT}.new" "#define TOLVANE_VERSION \"${version}\"\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
