#include "platform/io/prefs.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/core/log.h"
#include "platform/io/json.h"

namespace sv {
namespace {

struct PrefsState {
    std::mutex mutex;
    std::string path;  // empty until resolved
    bool loaded = false;
    // Set when the file on disk could not be read or kept aside: writing over it would lose
    // whatever it holds, so changes stay in memory.
    bool readOnly = false;
    std::map<std::string, int> values;
};

PrefsState& State() {
    static PrefsState s;
    return s;
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

const std::string& ResolvedPath(PrefsState& s) {
    if (s.path.empty()) {
        if (char* dir = SDL_GetPrefPath("SkyVolleyGames", "SkyVolley")) {
            s.path = std::string(dir) + "prefs.json";
            SDL_free(dir);
        } else {
            s.path = "prefs.json";
            Log::Warning(std::string("prefs: no per-user pref path (") + SDL_GetError() +
                         "); using " + s.path);
        }
    }
    return s.path;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string& out, int& err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return err == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

// Empty on success, else why the text is not an object of key -> 32-bit integer.
std::string ParseValues(const std::string& text, std::map<std::string, int>& out) {
    JsonValue doc;
    try {
        doc = JsonValue::Parse(text);
    } catch (const JsonError&) {
        return "not JSON";
    }
    if (!doc.isObject()) return "not an object but " + doc.typeName();
    for (const std::string& key : doc.keys()) {
        const JsonValue value = doc[key];
        try {
            if (!value.isInteger()) throw JsonError("");
            out[key] = value.asInt();
        } catch (const JsonError&) {
            return "\"" + key + "\" is not a 32-bit integer";
        }
    }
    return {};
}

void Load(PrefsState& s) {
    if (s.loaded) return;
    s.loaded = true;
    s.readOnly = false;
    s.values.clear();
    const std::string& path = ResolvedPath(s);
    std::string text;
    int err = 0;
    switch (ReadWholeFile(path, text, err)) {
        case ReadResult::Missing:
            return;
        case ReadResult::Failed:
            s.readOnly = true;
            Log::Error("prefs: cannot read " + path + ": " + ErrnoText(err) +
                       "; starting empty, changes will not be saved");
            return;
        case ReadResult::Ok:
            break;
    }
    std::map<std::string, int> values;
    std::string reason = ParseValues(text, values);
    if (reason.empty()) {
        s.values = std::move(values);
        return;
    }
    const std::string bad = path + ".bad";
    if (std::rename(path.c_str(), bad.c_str()) == 0) {
        Log::Error("prefs: " + path + " is damaged (" + reason + "); kept as " + bad +
                   ", starting empty");
    } else {
        s.readOnly = true;
        Log::Error("prefs: " + path + " is damaged (" + reason + ") and cannot be kept as " + bad +
                   " (" + ErrnoText(errno) + "); starting empty, changes will not be saved");
    }
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes "<file>.tmp", syncs it, renames it over the file and syncs the folder, so the file on
// disk is at every moment either the old one or the new one, and the new one survives a crash.
void Save(PrefsState& s) {
    if (s.readOnly) return;
    const std::string& path = s.path;
    const std::string tmp = path + ".tmp";
    JsonObjectWriter doc;
    for (auto& [key, value] : s.values) {
        const std::string_view path[] = {key};
        doc.Set(path, static_cast<long>(value));
    }
    std::string text;
    try {
        text = doc.Dump(2) + "\n";
    } catch (const JsonError& e) {
        Log::Error("prefs: cannot save " + path + ": " + e.what());
        return;
    }

    auto fail = [&](const std::string& step, int err, bool removeTmp) {
        if (removeTmp) ::unlink(tmp.c_str());
        Log::Error("prefs: cannot save " + path + " (" + step + "): " + ErrnoText(err));
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("create " + tmp, errno, false);
    if (!WriteAll(fd, text)) {
        int err = errno;
        ::close(fd);
        return fail("write " + tmp, err, true);
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return fail("sync " + tmp, err, true);
    }
    if (::close(fd) != 0) return fail("close " + tmp, errno, true);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename " + tmp, errno, true);

    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        int err = errno;
        Log::Error("prefs: saved " + path + " but cannot sync its folder " + folder + ": " +
                   ErrnoText(err));
    }
    if (dirFd >= 0) ::close(dirFd);
}

}  // namespace

void Prefs::SetPath(const std::string& path) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    s.path = path;
    s.loaded = false;
    s.values.clear();
}

const std::string& Prefs::path() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    return ResolvedPath(s);
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Load(s);
    auto it = s.values.find(key);
    return it == s.values.end() ? defaultValue : it->second;
}

void Prefs::SetInt(const std::string& key, int value) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Load(s);
    auto [it, inserted] = s.values.try_emplace(key, value);
    if (!inserted) {
        if (it->second == value) return;
        it->second = value;
    }
    Save(s);
}

bool Prefs::HasKey(const std::string& key) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Load(s);
    return s.values.count(key) != 0;
}

void Prefs::DeleteKey(const std::string& key) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Load(s);
    if (s.values.erase(key) != 0) Save(s);
}

std::map<std::string, int> Prefs::All() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Load(s);
    return s.values;
}

void Prefs::Unload() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.values.clear();
}

}  // namespace sv
