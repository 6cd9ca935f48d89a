#include "platform/io/prefs.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/log.h"
#include "platform/io/json.h"
#include "platform/io/read_file.h"

namespace sv {
namespace {

// How long a save waits for another instance to finish its own before giving up on this one.
constexpr auto kLockWait = std::chrono::seconds(2);
// Damaged copies kept beside the file: "<file>.bad", "<file>.bad.1", … up to this many.
constexpr int kMaxBadCopies = 1000;

struct PrefsState {
    std::mutex mutex;
    std::string path;  // empty until resolved
    bool loaded = false;
    // Set when the file on disk could not be read or kept aside: writing over it would lose
    // whatever it holds, so changes stay in memory.
    bool readOnly = false;
    std::map<std::string, int> values;
    // This process's changes not yet on disk (a value, or nullopt for a deleted key). A save
    // applies them to what the file holds then, so another instance's keys are kept.
    std::map<std::string, std::optional<int>> unsaved;
    unsigned saves = 0;  // numbers this process's temporary files
    std::function<void()> onSaved;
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

std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// An advisory lock on "<file>.lock", held across a save's read-modify-write so that two
// instances never interleave theirs. The file itself cannot carry the lock: every save
// replaces it with a new one.
class FileLock {
  public:
    explicit FileLock(const std::string& path) : lockPath_(path + ".lock") {
        fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            problem_ = ErrnoText(errno);
            return;
        }
        const auto giveUp = std::chrono::steady_clock::now() + kLockWait;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUp) {
                problem_ = errno == EWOULDBLOCK ? "held by another process" : ErrnoText(errno);
                ::close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why it is not held: "lock <file>.lock: <reason>".
    std::string problem() const { return "lock " + lockPath_ + ": " + problem_; }

  private:
    std::string lockPath_;
    std::string problem_;
    int fd_ = -1;
};

// Empty on success, else why the text is not one object of key -> 32-bit integer.
std::string ParseValues(const std::string& text, std::map<std::string, int>& out) {
    JsonValue doc;
    try {
        doc = JsonValue::Parse(text);
    } catch (const JsonError& e) {
        return e.what();
    }
    if (!doc.isObject()) return "not an object but " + doc.typeName();
    for (const auto& [key, value] : doc.members()) {
        try {
            if (!value.isInteger()) value.Fail("is not a 32-bit integer");
            out[key] = value.asInt();
        } catch (const JsonError& e) {
            return e.what();  // names the member, quoted
        }
    }
    return {};
}

// Moves a damaged file aside under the first free name, never over an earlier copy.
// The name it got, or nullopt (errno set).
std::optional<std::string> KeepAside(const std::string& path) {
    for (int n = 0; n < kMaxBadCopies; ++n) {
        const std::string bad = path + ".bad" + (n == 0 ? "" : "." + std::to_string(n));
        // link() refuses an existing name, where rename() would replace it.
        if (::link(path.c_str(), bad.c_str()) == 0) {
            ::unlink(path.c_str());
            return bad;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: renaming under the lock is as safe.
        if (errno == EPERM || errno == ENOTSUP) {
            struct stat st {};
            if (::lstat(bad.c_str(), &st) == 0) continue;
            if (std::rename(path.c_str(), bad.c_str()) == 0) return bad;
        }
        return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

enum class DiskState { Read, Missing, Damaged, Unusable };

// Reads the file into `values` (empty unless Read). A damaged file is kept aside (with
// `keepAside`; else only reported as Damaged, without a log line). Unusable: it exists but
// cannot be read or kept aside; the store is then read-only, so the file is never written over.
// Each problem is one log line.
DiskState ReadFromDisk(PrefsState& s, std::map<std::string, int>& values, bool keepAside = true) {
    values.clear();
    const std::string& path = s.path;
    FileText file = ReadRegularFile(path, kJsonMaxBytes);
    if (file.status == FileText::Status::Missing) return DiskState::Missing;
    if (file.status == FileText::Status::Failed) {
        s.readOnly = true;
        Log::Error("prefs: cannot read " + path + ": " + file.problem +
                   "; starting empty, changes will not be saved");
        return DiskState::Unusable;
    }
    const std::string reason = ParseValues(file.text, values);
    if (reason.empty()) return DiskState::Read;
    values.clear();
    if (!keepAside) return DiskState::Damaged;
    if (std::optional<std::string> bad = KeepAside(path)) {
        Log::Error("prefs: " + path + " is damaged (" + reason + "); kept as " + *bad +
                   ", starting empty");
        return DiskState::Damaged;
    }
    s.readOnly = true;
    Log::Error("prefs: " + path + " is damaged (" + reason + ") and cannot be kept as " + path +
               ".bad (" + ErrnoText(errno) + "); starting empty, changes will not be saved");
    return DiskState::Unusable;
}

void Load(PrefsState& s) {
    if (s.loaded) return;
    s.loaded = true;
    s.readOnly = false;
    s.values.clear();
    s.unsaved.clear();
    ResolvedPath(s);
    // Saves replace the file whole, so reading needs no lock (and makes no lock file beside a
    // file that is never written). Keeping a damaged file aside takes it: another instance may
    // have just saved a good one in its place. Without it (a read-only folder) the file is
    // kept aside all the same.
    if (ReadFromDisk(s, s.values, false) != DiskState::Damaged) return;
    FileLock lock(s.path);
    ReadFromDisk(s, s.values);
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

// Every writer makes its temporary file under the lock, so one found while holding the lock
// was left by an instance that died during its save.
void RemoveLeftoverTemporaries(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string prefix = std::filesystem::path(path).filename().string() + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// A new temporary file beside `path`, under a name no other save uses ("<file>.tmp-PID-N").
int CreateTemporary(PrefsState& s, std::string& tmp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = s.path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(s.saves++);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Under the lock: reads the file as it is now, applies this process's unsaved changes, and
// writes the result to a temporary file that is synced and renamed over the file, then syncs
// the folder. The file on disk is at every moment the old one or the new one, and the new one
// survives a crash.
void Save(PrefsState& s) {
    if (s.readOnly) return;
    const std::string& path = s.path;
    auto fail = [&](const std::string& step, const std::string& why) {
        Log::Error("prefs: cannot save " + path + " (" + step + "): " + why);
    };
    FileLock lock(path);
    if (!lock.held()) return fail("lock", lock.problem());

    std::map<std::string, int> values;
    switch (ReadFromDisk(s, values)) {
        case DiskState::Unusable:
            return;
        case DiskState::Damaged:
            values = s.values;  // what this process last knew, rather than nothing
            break;
        case DiskState::Read:
        case DiskState::Missing:
            break;
    }
    for (const auto& [key, value] : s.unsaved) {
        if (value)
            values[key] = *value;
        else
            values.erase(key);
    }
    s.values = values;

    JsonObjectWriter doc;
    for (auto& [key, value] : values) {
        const std::string_view keyPath[] = {key};
        doc.Set(keyPath, static_cast<long>(value));
    }
    std::string text;
    try {
        text = doc.Dump(2) + "\n";
    } catch (const JsonError& e) {
        return fail("write", e.what());
    }

    RemoveLeftoverTemporaries(path);
    std::string tmp;
    const int fd = CreateTemporary(s, tmp);
    if (fd < 0) return fail("create " + tmp, ErrnoText(errno));
    auto failWithTmp = [&](const std::string& step, int err) {
        ::unlink(tmp.c_str());
        fail(step + " " + tmp, ErrnoText(err));
    };
    if (!WriteAll(fd, text)) {
        const int err = errno;
        ::close(fd);
        return failWithTmp("write", err);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return failWithTmp("sync", err);
    }
    if (::close(fd) != 0) return failWithTmp("close", errno);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return failWithTmp("rename", errno);
    s.unsaved.clear();

    const std::string folder = FolderOf(path);
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        Log::Error("prefs: saved " + path + " but cannot sync its folder " + folder + ": " +
                   ErrnoText(errno));
    }
    if (dirFd >= 0) ::close(dirFd);
    if (s.onSaved) s.onSaved();
}

}  // namespace

void Prefs::SetPath(const std::string& path) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    s.path = path;
    s.loaded = false;
    s.values.clear();
    s.unsaved.clear();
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
    s.unsaved[key] = value;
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
    if (s.values.erase(key) == 0) return;
    s.unsaved[key] = std::nullopt;
    Save(s);
}

std::map<std::string, int> Prefs::All() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Load(s);
    return s.values;
}

void Prefs::SetOnSaved(std::function<void()> hook) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    s.onSaved = std::move(hook);
}

void Prefs::Unload() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.values.clear();
    s.unsaved.clear();
}

}  // namespace sv
