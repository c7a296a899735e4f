// Counts every heap call of the program that includes this header (include it
// in exactly one file of a program: it replaces the allocation functions).
// Plain builds count malloc, calloc, realloc and the aligned forms under
// everything (operator new, C libraries); the sanitizer builds keep their own
// malloc and count operator new only.
//   long before = allocCount(); ...; long made = allocCount() - before;
// allocCountOnThisThread() counts the calling thread's alone.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace alloc_counter {
inline std::atomic<long> calls{0};
inline thread_local long mine = 0;   // this thread's alone
inline void count() {
    ++calls;
    ++mine;
}
}
inline long allocCount() { return alloc_counter::calls.load(std::memory_order_relaxed); }
// This thread's heap calls only (the main thread's, apart from the workers').
inline long allocCountOnThisThread() { return alloc_counter::mine; }

#if defined(__SANITIZE_ADDRESS__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    alloc_counter::count();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    alloc_counter::count();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return operator new(n, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#else
// glibc's own entry points underneath the replacements.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) noexcept {
    alloc_counter::count();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t m) noexcept {
    alloc_counter::count();
    return __libc_calloc(n, m);
}
void* realloc(void* p, size_t n) noexcept {
    alloc_counter::count();
    return __libc_realloc(p, n);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(size_t a, size_t n) noexcept {
    alloc_counter::count();
    return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) noexcept { return memalign(a, n); }
int posix_memalign(void** out, size_t a, size_t n) noexcept {
    void* p = memalign(a, n);
    if (!p) return 12;   // ENOMEM
    *out = p;
    return 0;
}
}
#endif
