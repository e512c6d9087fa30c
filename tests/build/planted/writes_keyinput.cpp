// Writes the key input register, which the console lets the program read only: must not compile.
#include "hw.h"

void plantedWrite() { hw::write(hw::KEYINPUT, 0); }
