# Web build with the emscripten on PATH (Debian's): its own toolchain file, found through
# em-config, and for the binary tools CMake looks up, those of the LLVM that emscripten runs on
# rather than whichever unversioned ones the machine happens to have.
function(tolvane_em_config key out)
  execute_process(COMMAND em-config ${key} OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    set(value "")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/no-host-flags.cmake")
tolvane_em_config(EMSCRIPTEN_ROOT EMSCRIPTEN_ROOT_PATH)
if(NOT EXISTS "${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "em-config names no emscripten with a CMake toolchain file (Debian package emscripten)")
endif()
include("${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake")

# Debian's emscripten runs a versioned LLVM (LLVM_ADD_VERSION); elsewhere the tools are unversioned.
tolvane_em_config(LLVM_ROOT llvm_root)
tolvane_em_config(LLVM_ADD_VERSION llvm_version)
if(llvm_version)
  set(llvm_version "-${llvm_version}")
endif()
set(CMAKE_LINKER "${llvm_root}/wasm-ld${llvm_version}" CACHE FILEPATH "")
foreach(tool ADDR2LINE DLLTOOL NM OBJCOPY OBJDUMP READELF STRIP)
  string(TOLOWER ${tool} name)
  set(CMAKE_${tool} "${llvm_root}/llvm-${name}${llvm_version}" CACHE FILEPATH "")
endforeach()
