// How the engine's own actions are allocated: fixed-size blocks carved from
// 64 KiB slabs that live as long as the process, recycled through free lists.
// The parts of a composite, made one after another by nested factory calls,
// lie side by side just before it, so the action manager can fetch a running
// action's lines ahead of its turn on a long list. Not part of Action's
// interface: an action class takes it by deriving from PooledAction beside
// its action base. Main thread only. (Plain heap under AddressSanitizer.)
#pragma once
#include <cstddef>
#include <new>

namespace engine {

struct PooledAction {
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* p, std::size_t size) noexcept;
};

} // namespace engine
