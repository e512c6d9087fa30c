// The bench's own count of the heap: every operator new and delete of the program goes through it.
#pragma once
#include <cstddef>

namespace heap {

// The bytes allocated now, and the most allocated at once since the last resetPeak().
size_t live();
size_t peak();
void resetPeak();

}  // namespace heap
