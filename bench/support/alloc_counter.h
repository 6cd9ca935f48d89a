#pragma once
// Counts every heap allocation of the process: operator new and the C allocator (malloc,
// calloc, realloc, aligned allocations), which SDL and Box2D use. Link alloc_counter.cpp into a
// benchmark to replace them; the count is exact and cheap (one relaxed atomic add).

namespace sv::bench {

long Allocations();

}  // namespace sv::bench
