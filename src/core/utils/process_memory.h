#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ProcessMemory {

// Call first thing in main(), before any thread starts. glibc gives threads that allocate arenas
// of their own (up to eight per core); what the pool and store threads free there stays resident
// between screen visits and malloc_trim does not give it back: ten tours of every screen grew
// the client by 9 MB under the software renderer, 3.5 MB with two arenas (the interface
// thread's and one the other threads share).
inline void limitArenas() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace ProcessMemory
