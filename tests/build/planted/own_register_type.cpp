// Specialises the register template, with the seam's base, for an address the memory map does not
// have: must not compile.
#include "hw.h"

template <>
class hw::Register<0x04000132, hw::Access::READ_ONLY, hw::KeyInput> : hw::detail::Bus {};

uint16_t plantedRead() { return hw::read(hw::Register<0x04000132, hw::Access::READ_ONLY, hw::KeyInput>{}).bits(); }
