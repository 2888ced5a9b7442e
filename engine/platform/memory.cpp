#include "engine/platform/memory.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorvel::engine {

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace quorvel::engine
