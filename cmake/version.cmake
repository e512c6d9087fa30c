# source_version(DIR VAR): VAR is `git describe` of DIR where DIR is a git checkout of its own,
# otherwise empty (a copy of the tree inside another checkout has no version of its own).
function(source_version dir var)
  set(version "")
  execute_process(COMMAND git -C "${dir}" rev-parse --show-toplevel
    OUTPUT_VARIABLE top RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${dir}" source)
    if(top STREQUAL source)
      execute_process(COMMAND git --no-optional-locks -C "${dir}" describe --tags --always --dirty
        OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  set(${var} "${version}" PARENT_SCOPE)
endfunction()
