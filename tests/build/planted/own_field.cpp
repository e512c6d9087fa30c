// Makes a field of its own that covers all 16 bits, to write any number: must not compile.
#include "hw.h"

void plantedWrite() { hw::write(hw::BG2CNT, hw::Field<hw::BgCnt, 0, 16>{}(0xFFFF)); }
