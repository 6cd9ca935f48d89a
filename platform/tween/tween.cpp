/*
 * Runs timed changes of a float, keeping their state in one registry while callers hold only an
 * id. To records a tween; Advance moves each on by the frame's time, hands the eased value to its
 * apply function and drops the finished ones. Tweens started inside Advance wait in a second list,
 * so the one being walked does not grow. A handle looks its tween up by id at each call, so once
 * the tween has ended the handle does nothing.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/render/sprite.h"

namespace sv {
namespace {

struct TweenState {
    uint64_t id;
    Ref<Object> target;
    float from, to, duration;
    double elapsed = 0;
    Ease ease;
    std::function<void(float)> apply;
    std::function<void()> onComplete;
    bool killed = false;
};

struct Registry {
    std::vector<TweenState> active;
    std::vector<TweenState> added;  // started during Advance; joins at its end
    // Appending to `active` mid-pass could reallocate it under the reference Advance holds.
    uint64_t nextId = 1;
    bool advancing = false;
    bool hookInstalled = false;
};

Registry& R() {
    static Registry r;
    if (!r.hookInstalled) {
        r.hookInstalled = true;
        Runtime::AddResetHook([] { Tweens::Reset(); });
    }
    return r;
}

// Searches both lists, so a handle works at once for a tween started during Advance. The pointer
// holds only until a list changes. Id 0, a default Tween's, matches nothing because ids start at
// 1.
TweenState* Find(uint64_t id) {
    Registry& r = R();
    for (auto* list : {&r.active, &r.added})
        for (auto& t : *list)
            if (t.id == id && !t.killed) return &t;
    return nullptr;
}

float Apply(Ease ease, float t) {
    switch (ease) {
        case Ease::OutQuad:
            // Fast at first, then slowing: halfway through the time, 1 - 0.5 * 0.5 = 0.75 of the
            // way.
            return 1 - (1 - t) * (1 - t);
        default:
            return t;
    }
}

}  // namespace

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenState* t = Find(id_)) t->onComplete = std::move(callback);
    return *this;
}

bool Tween::isActive() const {
    return Find(id_) != nullptr;
}

void Tween::Kill() {
    // Only marked, as Advance may be walking the list; its sweep at the end removes it.
    if (TweenState* t = Find(id_)) t->killed = true;
}

Tween Tweens::To(Ref<Object> target, float from, float to, float duration,
                 std::function<void(float)> apply, Ease ease) {
    Registry& r = R();
    // A negative duration becomes 0, which ends the tween on its first Advance.
    TweenState s{r.nextId++, target,           from, to, std::max(duration, 0.0f), 0,
                 ease,       std::move(apply), {}};
    uint64_t id = s.id;
    (r.advancing ? r.added : r.active).push_back(std::move(s));
    return Tween(id);
}

Tween Tweens::FadeAlpha(SpriteRenderer& target, float toAlpha, float duration, Ease ease) {
    Ref<SpriteRenderer> ref(target);
    return To(
        Ref<Object>(&target), target.color.a, toAlpha, duration,
        [ref](float a) {
            if (SpriteRenderer* sr = ref.get()) sr->color.a = a;
        },
        ease);
}

Tween Tweens::MoveY(Transform& target, float toY, float duration, Ease ease) {
    Ref<Transform> ref(target);
    return To(
        Ref<Object>(&target), target.position().y, toY, duration,
        [ref](float y) {
            if (Transform* t = ref.get()) {
                // Read afresh each step, so x and z set by others meanwhile are kept.
                Vec3 p = t->position();
                p.y = y;
                t->setPosition(p);
            }
        },
        ease);
}

void Tweens::Advance(float scaledDt) {
    Registry& r = R();
    r.advancing = true;
    for (size_t i = 0; i < r.active.size(); ++i) {
        TweenState& t = r.active[i];
        if (t.killed) continue;
        if (!t.target) {
            t.killed = true;  // the target is gone: end quietly
            continue;
        }
        t.elapsed += scaledDt;
        // The same tolerance as timed waits: frame times that add up to the duration on paper
        // (48 × 1/60 against 0.8) end the tween on that frame, not one later.
        const bool ends = t.elapsed + 1e-6 >= t.duration;
        // A zero duration always counts as ended, so it is never divided by. MoveY from 0 to 10
        // over 1 s has k = 0.5 after half a second, eased to 0.75: y is 7.5.
        const float k = ends ? 1.0f : static_cast<float>(t.elapsed / t.duration);
        try {
            // std::lerp gives exactly `to` at 1, where from + (to - from) may miss it by a bit.
            t.apply(std::lerp(t.from, t.to, Apply(t.ease, k)));
        } catch (const std::exception& e) {
            Log::Error(std::string("exception in tween: ") + e.what());
            t.killed = true;
            continue;
        }
        if (ends) {
            // Marked before the callback, which therefore sees isActive() false.
            t.killed = true;
            // The callback may start tweens (they join after this pass) or destroy objects.
            if (auto done = std::move(t.onComplete)) {
                try {
                    done();
                } catch (const std::exception& e) {
                    Log::Error(std::string("exception in tween callback: ") + e.what());
                }
            }
        }
    }
    r.advancing = false;
    std::erase_if(r.active, [](const TweenState& t) { return t.killed; });
    for (auto& t : r.added)
        r.active.push_back(std::move(t));
    r.added.clear();
}

size_t Tweens::ActiveCount() {
    size_t n = 0;
    for (auto& t : R().active)
        if (!t.killed) ++n;
    return n + R().added.size();
}

// nextId runs on, so handles from before a reset cannot match newer tweens.
void Tweens::Reset() {
    R().active.clear();
    R().added.clear();
}

}  // namespace sv
