// Writes the display control register through a cast to a pointer: must not build.
#include "hw.h"

void plantedWrite() { *reinterpret_cast<uint16_t *>(uintptr_t{hw::DISPCNT.address}) = 0x0403; }
