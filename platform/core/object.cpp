#include "platform/core/object.h"

#include <deque>
#include <mutex>
#include <new>
#include <vector>

namespace sv::detail {
namespace {

// A deque keeps slot addresses stable while the table grows. Slot 0 is never handed out, so
// an all-zero Ref is empty.
struct SlotTable {
    std::deque<Slot> slots{Slot{}};
    std::vector<uint32_t> free;
};

SlotTable& Table() {
    static SlotTable t;
    return t;
}

}  // namespace

uint32_t AcquireSlot(Object* object) {
    SlotTable& t = Table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = object;
    return index;
}

void ReleaseSlot(uint32_t index) {
    SlotTable& t = Table();
    Slot& s = t.slots[index];
    s.object = nullptr;
    ++s.generation;
    t.free.push_back(index);
}

Slot& SlotAt(uint32_t index) {
    return Table().slots[index];
}

}  // namespace sv::detail

namespace sv {
namespace {

// Sanitiser builds allocate each object on its own, so a use after a destroy is still caught.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Free lists of blocks by size in 16-byte steps up to kLargest; larger objects use the heap.
// Blocks are cut from 16 KB chunks that live for the process.
class ObjectPools {
  public:
    static constexpr std::size_t kStep = 16, kLargest = 1024, kChunk = 16 * 1024, kLine = 64;

    void* Take(std::size_t size) {
        const std::size_t cls = (size + kStep - 1) / kStep;
        std::lock_guard lock(mutex_);
        FreeBlock*& head = free_[cls];
        if (!head) Refill(cls);
        FreeBlock* b = head;
        head = b->next;
        return b;
    }
    void Give(void* p, std::size_t size) {
        const std::size_t cls = (size + kStep - 1) / kStep;
        std::lock_guard lock(mutex_);
        auto* b = static_cast<FreeBlock*>(p);
        b->next = free_[cls];
        free_[cls] = b;
    }

  private:
    struct FreeBlock {
        FreeBlock* next;
    };
    void Refill(std::size_t cls) {
        const std::size_t block = cls * kStep;
        // Cache-line aligned, so a block of a size in whole lines starts a line.
        auto* chunk = static_cast<unsigned char*>(::operator new (kChunk, std::align_val_t{kLine}));
        for (std::size_t at = 0; at + block <= kChunk; at += block) {
            auto* b = reinterpret_cast<FreeBlock*>(chunk + at);
            b->next = free_[cls];
            free_[cls] = b;
        }
    }
    std::mutex mutex_;
    FreeBlock* free_[kLargest / kStep + 1] = {};
};

ObjectPools& Pools() {
    static ObjectPools* pools = new ObjectPools();  // outlives every object, static ones too
    return *pools;
}

}  // namespace

void* detail::PoolTake(std::size_t size) {
    if (!kPooled || size > ObjectPools::kLargest) return ::operator new(size);
    return Pools().Take(size);
}

void detail::PoolGive(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size > ObjectPools::kLargest) return ::operator delete(p);
    Pools().Give(p, size);
}

void* Object::operator new(std::size_t size) {
    return detail::PoolTake(size);
}

void Object::operator delete(void* p, std::size_t size) noexcept {
    detail::PoolGive(p, size);
}

Object::Object() : slot_(detail::AcquireSlot(this)) {}
Object::~Object() {
    detail::ReleaseSlot(slot_);
}

}  // namespace sv
