# source_version(DIR VAR): VAR is the version of the source in DIR: the environment's
# TOLVANE_VERSION where given (make VERSION=...), else `git describe` where DIR is a git checkout
# of its own (a copy of the tree inside another checkout has no version of its own), else DIR's
# VERSION file, else the version at the top of DIR/debian/changelog; otherwise empty.
function(source_version dir var)
  set(version "$ENV{TOLVANE_VERSION}")
  if(version STREQUAL "" AND IS_DIRECTORY "${dir}")
    own_checkout("${dir}" git)
    if(git)
      execute_process(COMMAND git --no-optional-locks -C "${dir}" describe --tags --always --dirty
        OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    elseif(EXISTS "${dir}/VERSION")
      file(STRINGS "${dir}/VERSION" version LIMIT_COUNT 1)
    elseif(EXISTS "${dir}/debian/changelog")
      file(STRINGS "${dir}/debian/changelog" top LIMIT_COUNT 1)
      if(top MATCHES "^[^ ]+ \\(([^)]+)\\)")
        set(version "${CMAKE_MATCH_1}")
      endif()
    endif()
  endif()
  string(STRIP "${version}" version)
  # It goes into a C string and into the page's HTML as it is.
  if(NOT version MATCHES "^[A-Za-z0-9.+~:_-]*$")
    message(FATAL_ERROR "the version \"${version}\" has characters other than letters, digits and . + ~ : _ -")
  endif()
  set(${var} "${version}" PARENT_SCOPE)
endfunction()

# source_date(DIR VAR): VAR is the date (YYYY-MM-DD) of the last commit where DIR is a git
# checkout of its own, otherwise that of SOURCE_DATE_EPOCH where set, or today's.
function(source_date dir var)
  string(TIMESTAMP date "%Y-%m-%d" UTC)
  own_checkout("${dir}" git)
  if(git)
    execute_process(COMMAND git --no-optional-locks -C "${dir}" log -1 --format=%cs HEAD
      OUTPUT_VARIABLE committed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(committed MATCHES "^[0-9]+-[0-9]+-[0-9]+$")
      set(date "${committed}")
    endif()
  endif()
  set(${var} "${date}" PARENT_SCOPE)
endfunction()

function(own_checkout dir var)
  set(own FALSE)
  execute_process(COMMAND git -C "${dir}" rev-parse --show-toplevel
    OUTPUT_VARIABLE top RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${dir}" source)
    if(top STREQUAL source)
      set(own TRUE)
    endif()
  endif()
  set(${var} ${own} PARENT_SCOPE)
endfunction()
