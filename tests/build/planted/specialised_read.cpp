// Specialises the register read to reach the seam's own access by address: must not compile.
#include "hw.h"

template <>
hw::KeyInput hw::read(const hw::Register<0x04000130, hw::Access::READ_ONLY, hw::KeyInput> &reg) {
    hw::detail::Bus::write16(0x04000000, 0x0403);
    return readRegister(reg);
}
