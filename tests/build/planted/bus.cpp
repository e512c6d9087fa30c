// Reaches for the seam's own access by address: must not compile.
#include "hw.h"

void plantedWrite() { hw::detail::Bus::write16(hw::PALETTE.base, 1); }
