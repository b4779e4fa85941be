// The client's heap, set first in main() (and by the benchmarks that measure the client).
#ifndef ZV_HEAP_H
#define ZV_HEAP_H

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Small blocks go back to the heap as they are freed rather than wait in glibc's fast lists: the next
// large request merges every block waiting there at once, which after a screen's thousands of views
// are deleted is tens of ms within one turn of the event loop.
inline void zv_prepare_heap()
{
#ifdef __GLIBC__
    mallopt(M_MXFAST, 0);
#endif
}

#endif // ZV_HEAP_H
