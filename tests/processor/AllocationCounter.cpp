/*
 * Counts heap allocations between AllocationCounter::start and stop. Under AddressSanitizer a
 * malloc hook is installed during static initialisation. Otherwise the C allocation functions are
 * defined here, each bumping the count and forwarding to glibc's __libc_ entry points. Both paths
 * go through count(), which adds only while the counting flag is set, and free is never counted.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>

// AddressSanitizer brings its own allocator and cannot share the process with
// replaced allocation functions: under it, allocations are counted through its
// allocation hooks instead.
#if defined(__SANITIZE_ADDRESS__)
#define TAMRO_COUNT_THROUGH_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMRO_COUNT_THROUGH_SANITIZER 1
#endif
#endif

#if TAMRO_COUNT_THROUGH_SANITIZER
#include <sanitizer/allocator_interface.h>
#else
extern "C"
{
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}
#endif

namespace
{
// count() reads and adds with relaxed order, while start and stop use the default ordering.
std::atomic<bool> counting { false };
std::atomic<std::size_t> allocations { 0 };

void count()
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

namespace AllocationCounter
{
void start()
{
    // The count is reset before counting is switched on, so nothing from an earlier window is
    // included.
    allocations.store(0);
    counting.store(true);
}

std::size_t stop()
{
    // Counting is switched off before the total is read.
    counting.store(false);
    return allocations.load();
}
} // namespace AllocationCounter

#if TAMRO_COUNT_THROUGH_SANITIZER
namespace
{
void onAllocation(const volatile void*, std::size_t)
{
    count();
}

void onRelease(const volatile void*) {}

// Initialising this namespace-scope constant performs the install before main runs, and onRelease
// only fills the required hook pair.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease);
} // namespace
#else
extern "C"
{
void* malloc(std::size_t size)
{
    count();
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size)
{
    count();
    return __libc_calloc(n, size);
}

// Every realloc call is counted, including ones that shrink a block.
void* realloc(void* p, std::size_t size)
{
    count();
    return __libc_realloc(p, size);
}

void free(void* p)
{
    __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    count();
    // Aligned requests of both kinds forward to the same memalign entry point.
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    count();
    void* p = __libc_memalign(alignment, size);
    // On failure, ENOMEM is returned and *out is left unchanged.
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
}
#endif
