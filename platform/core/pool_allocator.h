#pragma once
// A standard allocator over the runtime's block pools (object.h): a node container takes each
// node from the pool of its size and gives it back when the node goes, so one that drops
// entries as it makes others reaches the heap only while it first fills. Arrays (a hash map's
// buckets) come from the heap. Stateless: every PoolAllocator frees what any other took.

#include <cstddef>
#include <memory>

#include "platform/core/object.h"

namespace sv {

template <class T>
struct PoolAllocator {
    using value_type = T;

    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= 16, "PoolAllocator: pool blocks are 16-byte aligned");
        if (n == 1) return static_cast<T*>(detail::PoolTake(sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 1)
            detail::PoolGive(p, sizeof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace sv
