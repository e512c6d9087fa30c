// Counts by the sizes the allocator gives (glibc's malloc_usable_size), so that new and delete agree.
#include "heap.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// Static storage is zeroed before any constructor runs, so allocations made during start-up are
// counted too.
size_t liveBytes, peakBytes;

void *counted(size_t size) {
    // malloc(0) may return null, which would pass for a failure here, while new must return a
    // pointer even for size 0.
    void *p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    liveBytes += malloc_usable_size(p);
    if (liveBytes > peakBytes) peakBytes = liveBytes;
    return p;
}

void uncounted(void *p) {
    if (!p) return;
    // The size has to be read before free, while the block is still valid.
    liveBytes -= malloc_usable_size(p);
    std::free(p);
}

}  // namespace

namespace heap {

size_t live() { return liveBytes; }
size_t peak() { return peakBytes; }
void resetPeak() { peakBytes = liveBytes; }

}  // namespace heap

void *operator new(size_t size) { return counted(size); }
void *operator new[](size_t size) { return counted(size); }
void operator delete(void *p) noexcept { uncounted(p); }
void operator delete[](void *p) noexcept { uncounted(p); }
void operator delete(void *p, size_t) noexcept { uncounted(p); }
void operator delete[](void *p, size_t) noexcept { uncounted(p); }
