// Specialises the field template to cover all 16 bits, to write any number: must not compile.
#include "hw.h"

template <>
class hw::Field<hw::BgCnt, 0, 16> {
public:
    hw::BgCnt operator()(unsigned n) const { return fieldValue(*this, n); }
};

void plantedWrite() { hw::write(hw::BG2CNT, hw::Field<hw::BgCnt, 0, 16>{}(0xFFFF)); }
