# Included by the cross toolchain files: the environment's build flags are for the PC's compiler,
# and CMake would otherwise start this tree's flags with them.
foreach(flags CFLAGS CXXFLAGS CPPFLAGS ASMFLAGS LDFLAGS)
  unset(ENV{${flags}})
endforeach()
