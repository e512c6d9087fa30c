# Web build with Debian's emscripten: its own toolchain file, and for the binary tools CMake looks
# up, those of the LLVM 14 that emscripten runs on rather than whichever unversioned ones the
# machine happens to have.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(CMAKE_LINKER /usr/bin/wasm-ld-14 CACHE FILEPATH "")
foreach(tool ADDR2LINE DLLTOOL NM OBJCOPY OBJDUMP READELF STRIP)
  string(TOLOWER ${tool} name)
  set(CMAKE_${tool} /usr/bin/llvm-${name}-14 CACHE FILEPATH "")
endforeach()
