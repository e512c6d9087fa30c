# The seam's rule that no type can hold (raw-access.sh): checked on a target's files before they
# compile, so that a build of the game or the console with raw access to the machine fails.
function(tolvane_no_raw_access target)
  set(files)
  foreach(file ${ARGN})
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND files ${file})
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.no-raw-access)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND sh ${PROJECT_SOURCE_DIR}/hw/raw-access.sh ${files}
                     COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                     DEPENDS ${PROJECT_SOURCE_DIR}/hw/raw-access.sh ${files} VERBATIM)
  add_custom_target(${target}_no_raw_access DEPENDS ${stamp})
  add_dependencies(${target} ${target}_no_raw_access)
endfunction()
