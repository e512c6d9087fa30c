/* The one system call the link asks for (newlib-nano's allocator); the game allocates nothing. */
#include <errno.h>
#include <stddef.h>

extern char end[], __heap_end[]; /* from the linker script */
static char *heap_top = end; /* initialised data: needs no cleared .bss */

void *_sbrk(ptrdiff_t increment) {
    if (increment > __heap_end - heap_top) {
        errno = ENOMEM;
        return (void *)-1;
    }
    char *old = heap_top;
    heap_top += increment;
    return old;
}
