#include "platform/core/object.h"

#include <deque>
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

Object::Object() : slot_(detail::AcquireSlot(this)) {}
Object::~Object() {
    detail::ReleaseSlot(slot_);
}

}  // namespace sv
