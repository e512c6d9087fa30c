// Copies a map entry to the address of a map cell: must not build.
#include <string.h>

#include "hw.h"

void plantedWrite(void *cell) {
    const uint16_t entry = hw::mapTile('A').bits();
    memcpy(cell, &entry, sizeof entry);
}
