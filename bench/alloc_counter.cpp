/*
 * Replaces operator new and delete and the C malloc family for the whole process, forwarding each
 * to glibc's internal entry points and, while the counting flag is set, bumping one of two atomic
 * counters. The new forms call __libc_malloc directly rather than malloc, so a single new is
 * counted once and only under operator new. startCountingAllocations zeroes both counters before
 * raising the flag, and stopCountingAllocations lowers it and reads them. Frees are never counted.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's own allocator entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

// Mesa's worker threads allocate too, so the counters are atomic.
std::atomic<bool> counting{false};
std::atomic<std::uint64_t> newCount{0};
std::atomic<std::uint64_t> mallocCount{0};

void* allocate(std::size_t n) {
    if (counting) ++newCount;
    // A zero-byte request is raised to 1 byte so it still yields a real pointer. A null result
    // becomes std::bad_alloc, as throwing new requires.
    void* p = __libc_malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t n, std::size_t alignment) {
    if (counting) ++newCount;
    // __libc_memalign takes the alignment first. The same 1-byte rule and bad_alloc apply.
    void* p = __libc_memalign(alignment, n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace glsurface::bench {

void startCountingAllocations() {
    newCount = 0;
    mallocCount = 0;
    counting = true;
}

AllocationCounts stopCountingAllocations() {
    counting = false;
    return AllocationCounts{newCount.load(), mallocCount.load()};
}

}  // namespace glsurface::bench

// ---- operator new / delete --------------------------------------------------
void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
// Turns the bad_alloc from allocate into nullptr, so this form never throws.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
// Forwards to the scalar nothrow form, so it counts the same way.
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) { return allocateAligned(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateAligned(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }

// ---- malloc family, for every library in the process -------------------------
extern "C" {
void* malloc(std::size_t n) {
    if (counting) ++mallocCount;
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    if (counting) ++mallocCount;
    return __libc_calloc(n, size);
}
// Every realloc call counts once, whether p is null or the block grows or shrinks.
void* realloc(void* p, std::size_t n) {
    if (counting) ++mallocCount;
    return __libc_realloc(p, n);
}
// Not counted.
void free(void* p) { __libc_free(p); }
}
