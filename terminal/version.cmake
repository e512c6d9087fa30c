# Writes OUT, the player's version and its date (cmake/version.cmake says where each comes
# from); where the source has no version, the date stands for both. OUT is only rewritten when
# they change.
include("${SOURCE_DIR}/cmake/version.cmake")
source_version("${SOURCE_DIR}" version)
source_date("${SOURCE_DIR}" date)
if(version STREQUAL "")
  set(version "${date}")
endif()
file(WRITE "${OUT}.new" "#define TOLVANE_VERSION \"${version}\"\n#define TOLVANE_DATE \"${date}\"\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
