#include "platform/app/snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/ads_sdk/simulation.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/io/prefs.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

namespace sv {

struct ObjectMark {};

// The keys of a dotted path, then `key` as it is (an empty key too).
template <class T>
void StateWriter::SetAt(std::string_view path, std::optional<std::string_view> key,
                        const T& value) {
    std::vector<std::string_view> keys;
    for (size_t start = 0;;) {
        const size_t dot = path.find('.', start);
        keys.push_back(path.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (key) keys.push_back(*key);
    if constexpr (std::is_same_v<T, std::nullptr_t>)
        doc_.SetNull(keys);
    else if constexpr (std::is_same_v<T, ObjectMark>)
        doc_.SetObject(keys);
    else
        doc_.Set(keys, value);
}

void StateWriter::Set(std::string_view p, double v) {
    SetAt(p, std::nullopt, v);
}
void StateWriter::Set(std::string_view p, long v) {
    SetAt(p, std::nullopt, v);
}
void StateWriter::Set(std::string_view p, bool v) {
    SetAt(p, std::nullopt, v);
}
void StateWriter::Set(std::string_view p, std::string_view v) {
    SetAt(p, std::nullopt, v);
}
void StateWriter::SetNumbers(std::string_view p, std::span<const double> v) {
    SetAt(p, std::nullopt, v);
}
void StateWriter::SetNull(std::string_view p) {
    SetAt(p, std::nullopt, nullptr);
}
void StateWriter::SetObject(std::string_view p) {
    SetAt(p, std::nullopt, ObjectMark{});
}
void StateWriter::SetMember(std::string_view group, std::string_view key, long v) {
    SetAt(group, key, v);
}
void StateWriter::SetMember(std::string_view group, std::string_view key, std::string_view v) {
    SetAt(group, key, v);
}
void StateWriter::SetMemberNull(std::string_view group, std::string_view key) {
    SetAt(group, key, nullptr);
}

namespace {

void CountTags(GameObject& g, std::map<std::string, long>& counts) {
    ++counts[g.tag()];
    Transform& t = g.transform();
    for (size_t i = 0; i < t.childCount(); ++i)
        CountTags(t.GetChild(i).gameObject(), counts);
}

}  // namespace

std::optional<std::string> StateText(const SnapshotFields& gameFields, std::string& error) {
    StateWriter w;
    w.Set("frame", Time::frameCount());
    w.Set("scene", SceneManager::activeSceneName());
    w.Set("timeScale", static_cast<double>(Time::timeScale()));
    w.Set("targetFrameRate", Time::targetFrameRate());
    // Where the keyboard's and pads' focus is, while its ring shows: the widget's object.
    if (const Selectable* f = UI::focusShown() ? UI::focused() : nullptr)
        w.Set("focus", f->gameObject().name());
    else
        w.SetNull("focus");
    if (gameFields) gameFields(w);
    std::map<std::string, long> counts;
    detail::ForEachLoadedRoot([&](GameObject& root) {
        CountTags(root, counts);
        return true;
    });
    w.Set("objects.total", static_cast<long>(Runtime::Get().LiveObjectCount()));
    for (auto& [tag, n] : counts)
        w.SetMember("objects", tag, n);
    // What the file holds, and apart from it what it does not hold yet (a failed save, a sync
    // not confirmed): a new value, or null for a deleted key.
    w.SetObject("prefs");
    for (auto& [key, value] : Prefs::Stored())
        w.SetMember("prefs", key, static_cast<long>(value));
    w.SetObject("prefsPending");
    for (auto& [key, value] : Prefs::Pending()) {
        if (value)
            w.SetMember("prefsPending", key, static_cast<long>(*value));
        else
            w.SetMemberNull("prefsPending", key);
    }
    // What the player sees of the ads SDK; the game adds its units' states (ads.units), none
    // without an ad platform.
    w.SetObject("ads.units");
    const auto banner = adsdk::Simulation::visibleBanner();
    w.Set("ads.banner", !banner ? "none" : banner->top ? "top" : "bottom");
    w.Set("ads.fullscreen", adsdk::FullscreenKindName(adsdk::Simulation::fullscreen().kind));

    try {
        return w.Dump() + "\n";
    } catch (const JsonError& e) {
        error = e.what();
        return std::nullopt;
    }
}

bool WriteState(const std::string& path, const SnapshotFields& gameFields) {
    std::string error;
    const std::optional<std::string> text = StateText(gameFields, error);
    if (!text) {
        Log::Error("state: cannot write " + path + ": " + error);
        return false;
    }
    // The reason goes with the failure: a full disk may show only as the file is closed.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    int err = f ? 0 : errno;
    if (f && std::fwrite(text->data(), 1, text->size(), f) != text->size()) err = errno;
    if (f && std::fclose(f) != 0 && !err) err = errno;
    if (err || !f) {
        Log::Error("state: cannot write " + path + ": " + std::strerror(err ? err : EIO));
        return false;
    }
    return true;
}

}  // namespace sv
