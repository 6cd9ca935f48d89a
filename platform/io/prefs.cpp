#include "platform/io/prefs.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/io/json.h"
#include "platform/io/read_file.h"

namespace sv {
namespace detail {

PrefsSystemCalls RealPrefsCalls() {
    return {::link, ::write, ::fsync,
            [](const char* from, const char* to) { return std::rename(from, to); }};
}

PrefsSystemCalls& PrefsCalls() {
    static PrefsSystemCalls calls = RealPrefsCalls();
    return calls;
}

}  // namespace detail

namespace {

using detail::PrefsCalls;

// Keeping a damaged file aside takes the lock, and waits this long for another instance's save.
constexpr auto kKeepAsideWait = std::chrono::milliseconds(100);
// A failed save is tried again after 1, 2, 4 … frames, at most this many.
constexpr int kMaxRetryFrames = 64;
// Damaged copies kept beside the file: "<file>.bad", "<file>.bad.1", … up to this many.
constexpr int kMaxBadCopies = 1000;

using Changes = std::map<std::string, std::optional<int>>;

struct PrefsState {
    std::recursive_mutex mutex;  // recursive: a durable hook may answer from inside its call
    std::string path;            // empty until resolved
    bool loaded = false;
    // Set when the file on disk could not be read or kept aside: writing over it would lose
    // whatever it holds, so changes stay in memory.
    bool readOnly = false;
    // What the game reads: `stored` with this process's changes applied.
    std::map<std::string, int> values;
    // What the file is known to hold, as read or saved (and confirmed durable).
    std::map<std::string, int> stored;
    // This process's changes not yet written (a value, or nullopt for a deleted key). A save
    // applies them to what the file holds then, so another instance's keys are kept.
    Changes unsaved;
    // Saves written but not yet confirmed durable by the hook, oldest first, with what the
    // file held after each.
    std::vector<std::pair<std::uint64_t, std::map<std::string, int>>> unconfirmed;
    Prefs::DurableHook durableHook;
    std::uint64_t nextSave = 1;
    unsigned temporaries = 0;  // numbers this process's temporary files

    // The pending save's retries: failed attempts in a row, frames left until the next, whether
    // the last failure may pass (worth waiting for at exit), its text, and its step and reason
    // (logged once in a row).
    int failures = 0;
    int framesLeft = 0;
    bool mayPass = false;
    std::string problem, problemKind;
};

PrefsState& State() {
    static PrefsState s;
    return s;
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

// Failures that a later try may not meet: a full disk is freed, a lock is let go. A missing
// right or a symbolic link stays until someone acts.
bool MayPass(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
        case EROFS:
        case ELOOP:
        case ENOENT:
        case ENOTDIR:
        case EISDIR:
        case ENAMETOOLONG:
        case EINVAL:
            return false;
        default:
            return true;
    }
}

void Forget(PrefsState& s) {
    s.loaded = false;
    s.readOnly = false;
    s.values.clear();
    s.stored.clear();
    s.unsaved.clear();
    s.unconfirmed.clear();
    s.failures = s.framesLeft = 0;
    s.mayPass = false;
    s.problem.clear();
    s.problemKind.clear();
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
    // Waits up to `wait` for another process to let the lock go; zero: tries once.
    FileLock(const std::string& path, std::chrono::milliseconds wait) : lockPath_(path + ".lock") {
        // A symbolic link in its place, even a dangling one, is refused rather than followed:
        // O_CREAT would make whatever file it names.
        fd_ =
            ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            const int err = errno;
            Fail(err, err == ELOOP ? "a symbolic link, not a file" : ErrnoText(err));
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            Fail(EINVAL, "not a file");
            return;
        }
        const auto giveUp = std::chrono::steady_clock::now() + wait;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EINTR) continue;
            if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUp) {
                Fail(err, err == EWOULDBLOCK ? "held by another process" : ErrnoText(err));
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
    bool mayPass() const { return MayPass(err_); }

  private:
    void Fail(int err, std::string problem) {
        err_ = err;
        problem_ = std::move(problem);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string lockPath_;
    std::string problem_;
    int err_ = 0;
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
        std::string bad = path;
        bad += ".bad";
        if (n > 0) bad += "." + std::to_string(n);
        // link() refuses an existing name, where rename() would replace it.
        if (PrefsCalls().link(path.c_str(), bad.c_str()) == 0) {
            ::unlink(path.c_str());
            return bad;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links (a browser's has no link() at all): renaming to a
        // free name under the lock is as safe.
        if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS ||
            errno == EXDEV) {
            struct stat st {};
            if (::lstat(bad.c_str(), &st) == 0) continue;
            if (PrefsCalls().rename(path.c_str(), bad.c_str()) == 0) return bad;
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
        std::string line = "prefs: ";
        line += path;
        line += " is damaged (" + reason + "); kept as " + *bad + ", starting empty";
        Log::Error(line);
        return DiskState::Damaged;
    }
    const int err = errno;
    s.readOnly = true;
    std::string line = "prefs: ";
    line += path;
    line += " is damaged (" + reason + ") and cannot be kept as " + path + ".bad (" +
            ErrnoText(err) + "); starting empty, changes will not be saved";
    Log::Error(line);
    return DiskState::Unusable;
}

void Load(PrefsState& s) {
    if (s.loaded) return;
    Forget(s);
    s.loaded = true;
    ResolvedPath(s);
    // Saves replace the file whole, so reading needs no lock (and makes no lock file beside a
    // file that is never written). Keeping a damaged file aside takes it: another instance may
    // have just saved a good one in its place. Without it (a read-only folder, a lock held on)
    // the file is kept aside all the same.
    if (ReadFromDisk(s, s.values, false) == DiskState::Damaged) {
        FileLock lock(s.path, kKeepAsideWait);
        ReadFromDisk(s, s.values);
    }
    s.stored = s.values;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = PrefsCalls().write(fd, text.data() + done, text.size() - done);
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
        tmp = s.path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(s.temporaries++);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The stored values become those the file held after save `save`; earlier saves are then
// confirmed with it.
void MarkDurable(PrefsState& s, std::uint64_t save) {
    auto it = std::find_if(s.unconfirmed.begin(), s.unconfirmed.end(),
                           [save](const auto& u) { return u.first == save; });
    if (it == s.unconfirmed.end()) return;  // made before a SetPath or an Unload
    s.stored = std::move(it->second);
    s.unconfirmed.erase(s.unconfirmed.begin(), it + 1);
}

// A save has reached the file: durable now, or once the hook's platform confirms it.
void Written(PrefsState& s, const std::map<std::string, int>& values) {
    const std::uint64_t save = s.nextSave++;
    s.unconfirmed.emplace_back(save, values);
    if (!s.durableHook || s.durableHook(save)) MarkDurable(s, save);
}

struct SaveFailure {
    std::string step;  // empty: already reported (the store turned read-only)
    std::string file;  // the temporary file, when the step is on it
    std::string why;
    bool mayPass = false;
};

// Under the lock: reads the file as it is now, applies this process's unsaved changes, and
// writes the result to a temporary file that is synced and renamed over the file, then syncs
// the folder. The file on disk is at every moment the old one or the new one, and the new one
// survives a crash. Never waits for the lock.
std::optional<SaveFailure> WriteFile(PrefsState& s) {
    const std::string& path = s.path;
    FileLock lock(path, std::chrono::milliseconds(0));
    if (!lock.held()) return SaveFailure{"lock", {}, lock.problem(), lock.mayPass()};

    std::map<std::string, int> values;
    switch (ReadFromDisk(s, values)) {
        case DiskState::Unusable:
            return SaveFailure{};
        case DiskState::Damaged:
            if (s.unconfirmed.empty()) s.stored.clear();  // it has been kept aside
            values = s.values;  // what this process last knew, rather than nothing
            break;
        case DiskState::Read:
        case DiskState::Missing:
            if (s.unconfirmed.empty()) s.stored = values;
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
        return SaveFailure{"write", {}, e.what(), false};
    }

    RemoveLeftoverTemporaries(path);
    std::string tmp;
    const int fd = CreateTemporary(s, tmp);
    if (fd < 0) return SaveFailure{"create", tmp, ErrnoText(errno), MayPass(errno)};
    auto failWithTmp = [&](const std::string& step, int err) {
        ::unlink(tmp.c_str());
        return SaveFailure{step, tmp, ErrnoText(err), MayPass(err)};
    };
    if (!WriteAll(fd, text)) {
        const int err = errno;
        ::close(fd);
        return failWithTmp("write", err);
    }
    if (PrefsCalls().fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return failWithTmp("sync", err);
    }
    if (::close(fd) != 0) return failWithTmp("close", errno);
    if (PrefsCalls().rename(tmp.c_str(), path.c_str()) != 0) return failWithTmp("rename", errno);
    s.unsaved.clear();

    const std::string folder = FolderOf(path);
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        Log::Error("prefs: saved " + path + " but cannot sync its folder " + folder + ": " +
                   ErrnoText(errno));
    }
    if (dirFd >= 0) ::close(dirFd);
    Written(s, values);
    return std::nullopt;
}

// The next try comes after 1, 2, 4 … frames. The problem is logged when it is new: the same
// step failing for the same reason on another temporary file is not.
void Failed(PrefsState& s, const SaveFailure& failure) {
    ++s.failures;
    s.framesLeft = std::min(1 << std::min(s.failures - 1, 30), kMaxRetryFrames);
    s.mayPass = failure.mayPass;
    const std::string kind = failure.step + ": " + failure.why;
    const std::string where = failure.step + (failure.file.empty() ? "" : " " + failure.file);
    s.problem = where + ": " + failure.why;
    if (kind != s.problemKind)
        Log::Error("prefs: cannot save " + s.path + " (" + where + "): " + failure.why +
                   "; will try again");
    s.problemKind = kind;
}

// One try at saving the unsaved changes; never waits. True when none is left.
bool Save(PrefsState& s) {
    if (s.unsaved.empty()) return true;
    if (s.readOnly) return false;
    const std::optional<SaveFailure> failure = WriteFile(s);
    if (!failure) {
        if (s.failures > 0)
            Log::Info("prefs: saved " + s.path + " after " + std::to_string(s.failures) +
                      " failed attempt(s)");
        s.failures = s.framesLeft = 0;
        s.problem.clear();
        s.problemKind.clear();
        return true;
    }
    if (failure->step.empty()) return false;  // reported; read-only from now on
    Failed(s, *failure);
    return false;
}

// Keys whose value in `values` is not the one in `stored`: the new value, or nullopt where the
// key is gone.
Changes Differences(const std::map<std::string, int>& values,
                    const std::map<std::string, int>& stored) {
    Changes out;
    for (const auto& [key, value] : values) {
        auto it = stored.find(key);
        if (it == stored.end() || it->second != value) out.emplace(key, value);
    }
    for (const auto& [key, value] : stored)
        if (!values.count(key)) out.emplace(key, std::nullopt);
    return out;
}

std::string Describe(const Changes& changes) {
    std::string text;
    for (const auto& [key, value] : changes)
        text += (text.empty() ? "" : ", ") + key + "=" +
                (value ? std::to_string(*value) : std::string("(deleted)"));
    return text;
}

}  // namespace

void Prefs::SetPath(const std::string& path) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Forget(s);
    s.path = path;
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

void Prefs::Apply(const std::map<std::string, std::optional<int>>& changes) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Load(s);
    bool changed = false;
    for (const auto& [key, value] : changes) {
        auto it = s.values.find(key);
        if (value) {
            if (it != s.values.end() && it->second == *value) continue;
            s.values[key] = *value;
        } else {
            if (it == s.values.end()) continue;
            s.values.erase(it);
        }
        s.unsaved[key] = value;
        changed = true;
    }
    if (changed) Save(s);
}

std::map<std::string, int> Prefs::All() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Load(s);
    return s.values;
}

std::map<std::string, int> Prefs::Stored() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Load(s);
    return s.stored;
}

std::map<std::string, std::optional<int>> Prefs::Pending() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Load(s);
    return Differences(s.values, s.stored);
}

void Prefs::Service() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.unsaved.empty() || s.readOnly) return;
    if (--s.framesLeft > 0) return;
    Save(s);
}

void Prefs::RetryNow() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Save(s);
}

bool Prefs::Flush(std::chrono::milliseconds limit) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.loaded) return true;
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    bool told = false;
    while (!Save(s) && !s.readOnly && s.mayPass && std::chrono::steady_clock::now() < giveUp) {
        if (!told) {
            Log::Info(
                "prefs: trying again to save " + Describe(s.unsaved) + " to " + s.path +
                " for up to " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
                " s");
            told = true;
        }
        // A lock is let go at once; a full disk is not freed that fast.
        const bool lockHeld = s.problem.rfind("lock", 0) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(lockHeld ? 10 : 100));
    }
    if (!s.unsaved.empty()) {
        Log::Error("prefs: " + s.path + " does not hold " + Describe(s.unsaved) + " (" +
                   (s.readOnly ? std::string("it could not be read, so it is never written over")
                               : s.problem) +
                   ")");
    }
    return Differences(s.values, s.stored).empty();
}

void Prefs::SetDurableHook(DurableHook hook) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    s.durableHook = std::move(hook);
}

void Prefs::SetOnSaved(std::function<void()> hook) {
    if (!hook) return SetDurableHook(nullptr);
    SetDurableHook([hook = std::move(hook)](std::uint64_t) {
        hook();
        return true;
    });
}

void Prefs::ConfirmDurable(std::uint64_t save, bool durable, const std::string& problem) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    if (durable) return MarkDurable(s, save);
    auto it = std::find_if(s.unconfirmed.begin(), s.unconfirmed.end(),
                           [save](const auto& u) { return u.first == save; });
    if (it == s.unconfirmed.end()) return;
    s.unconfirmed.erase(it);
    // Whatever the file is not known to hold is written again (changes made since are unsaved
    // already and win).
    for (auto& [key, value] : Differences(s.values, s.stored))
        s.unsaved.try_emplace(key, value);
    Failed(s, SaveFailure{"sync", {}, problem.empty() ? "not confirmed" : problem, true});
}

void Prefs::Unload() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    Forget(s);
}

}  // namespace sv
