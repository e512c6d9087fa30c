// Makes a register of its own, at an address the memory map does not have: must not compile.
#include "hw.h"

uint16_t plantedRead() { return hw::read(hw::Register<0x04000132, hw::Access::READ_ONLY, hw::KeyInput>{}).bits(); }
