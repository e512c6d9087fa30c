// Writes the display control register through a volatile reference: must not build.
#include "hw.h"

void plantedWrite() {
    volatile uint16_t &dispcnt = *(volatile uint16_t *)0x04000000;
    dispcnt = 0x0403;
}
