/*
 * Finds the assets folder and reads files from it, either at once or on a worker thread. FetchText
 * builds the full path, then starts a job that runs ReadFile, which opens through OpenFile and
 * collects the bytes under a size limit. Worker and request share a FetchResult, and its done flag
 * decides when the text and error may be looked at. The folder is worked out on first use and kept
 * until SetFolder changes it.
 */
#include "platform/io/assets.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/core/async.h"

namespace sv {

namespace {

// What the worker fills; shared with it so that the worker never touches a dropped request.
struct FetchResult {
    // Publishes the two strings below, which have no lock: the worker writes them first and stores
    // done last with release order, and readers load it with acquire order before touching them.
    std::atomic<bool> done{false};
    std::string text;
    std::string error;
};

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

// Jobs whose request was dropped before they finished. Destroying an AsyncJob joins its thread,
// which would stall the main thread on a slow read, so they are kept here until done.
struct Orphans {
    std::mutex mutex;
    std::vector<std::shared_ptr<AsyncJob>> jobs;

    void Adopt(std::shared_ptr<AsyncJob> job) {
        std::lock_guard lock(mutex);
        // Finished jobs are cleared out when the next one is adopted, so the last few may stay
        // listed until then; joining a thread that is done costs next to nothing.
        std::erase_if(jobs, [](const std::shared_ptr<AsyncJob>& j) { return j->isDone(); });
        jobs.push_back(std::move(job));
    }
};

Orphans& DroppedJobs() {
    static Orphans o;
    return o;
}

struct FolderSetting {
    std::string folder;
    bool resolved = false;
    std::function<void()> readGate;
};

FolderSetting& Setting() {
    static FolderSetting s;
    return s;
}

std::string WithoutTrailingSlash(std::string dir) {
    // The size test keeps the root: "/data//" becomes "/data", but "/" stays "/".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string TooLarge(const std::string& size, size_t maxBytes) {
    return "too large (" + size + " bytes; the limit is " + std::to_string(maxBytes) + ")";
}

}  // namespace

struct FetchRequest::Impl {
    std::shared_ptr<FetchResult> result = std::make_shared<FetchResult>();
    std::shared_ptr<AsyncJob> job;

    ~Impl() {
        // A job that is already done is simply destroyed with the request, as its join does not
        // wait for a read.
        if (job && !job->isDone()) DroppedJobs().Adopt(std::move(job));
    }
};

bool FetchRequest::isDone() const {
    return impl_->result->done.load(std::memory_order_acquire);
}

const std::string& FetchRequest::error() const {
    return isDone() ? impl_->result->error : EmptyText();
}

const std::string& FetchRequest::text() const {
    return isDone() ? impl_->result->text : EmptyText();
}

void FetchRequest::Wait() const {
    if (impl_->job) impl_->job->Wait();
}

const std::string& Assets::folder() {
    FolderSetting& s = Setting();
    if (!s.resolved) {
#ifdef __ANDROID__
        s.folder.clear();  // the APK's assets, read by relative names
#else
        char* base = SDL_GetBasePath();
        s.folder = FolderBeside(base ? base : std::filesystem::current_path().string());
        // FolderBeside has its own copy of the path by now, and SDL_free accepts the null that a
        // failed SDL_GetBasePath returns.
        SDL_free(base);
#endif
        s.resolved = true;
    }
    return s.folder;
}

void Assets::SetFolder(const std::string& dir) {
    FolderSetting& s = Setting();
    // An empty dir leaves resolved false, so the next call to folder() looks for the default
    // again.
    s.resolved = !dir.empty();
    s.folder =
        dir.empty() ? std::string() : WithoutTrailingSlash(std::filesystem::absolute(dir).string());
}

std::string Assets::FolderBeside(const std::string& executableDir) {
    const std::filesystem::path exe = std::filesystem::absolute(executableDir);
    const std::filesystem::path candidates[] = {exe / "assets", exe / ".." / "share" / "skyvolley"};
    for (const auto& dir : candidates) {
        // With an error_code, is_directory reports a folder it cannot examine as false instead of
        // throwing, and the search moves on.
        std::error_code ec;
        if (std::filesystem::is_directory(dir, ec))
            return WithoutTrailingSlash(dir.lexically_normal().string());
    }
    return WithoutTrailingSlash(candidates[0].lexically_normal().string());
}

std::string Assets::Path(const std::string& relative) {
    const std::string& dir = folder();
    return dir.empty() ? relative : dir + "/" + relative;
}

SDL_RWops* Assets::OpenFile(const std::string& path, size_t maxBytes, std::string& problem) {
    problem.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because later calls may overwrite errno.
        const int openError = errno;
        // A relative name not on disk may still be in the APK; an absolute one cannot be
        // anywhere else.
        problem = std::strerror(openError);
        if (path.empty() || path.front() == '/' || openError != ENOENT) return nullptr;
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        if (!rw) return nullptr;  // the disk's reason is the one a reader understands
        problem.clear();
        const Sint64 size = SDL_RWsize(rw);
        // SDL gives a negative size when it does not know it. Such a file passes here, and a
        // reader has to keep to the limit itself, as ReadFile does.
        if (size > 0 && static_cast<unsigned long long>(size) > maxBytes) {
            SDL_RWclose(rw);
            problem = TooLarge(std::to_string(size), maxBytes);
            return nullptr;
        }
        return rw;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        problem = std::strerror(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        problem = TooLarge(std::to_string(st.st_size), maxBytes);
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);  // a file's reads wait
        if (std::FILE* file = ::fdopen(fd, "rb")) {
            // SDL_TRUE hands the FILE, and the descriptor within it, to the RWops, so SDL_RWclose
            // closes them all. If this fails, fclose has closed the descriptor, hence the return
            // before the close at the end.
            if (SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE)) return rw;
            std::fclose(file);
            problem = "out of memory";
            return nullptr;
        }
        // When fdopen fails the descriptor is still ours, so this path goes on to the close below.
        problem = std::strerror(errno);
    }
    ::close(fd);
    return nullptr;
}

std::string Assets::ReadFile(const std::string& path, size_t maxBytes, std::string& bytes) {
    bytes.clear();
    std::string problem;
    SDL_RWops* rw = OpenFile(path, maxBytes, problem);
    if (!rw) return problem;
    const Sint64 size = SDL_RWsize(rw);
    if (size > 0) bytes.reserve(static_cast<size_t>(size));
    char buf[16384];
    for (;;) {
        // SDL_RWread returns 0 at the end of the file and on an error alike; the size comparison
        // after the loop tells them apart where the size is known.
        const size_t n = SDL_RWread(rw, buf, 1, sizeof buf);
        if (n == 0) break;
        bytes.append(buf, n);
        if (bytes.size() > maxBytes) {  // a stream of unknown size, or one that grew
            SDL_RWclose(rw);
            bytes.clear();
            return TooLarge("over " + std::to_string(maxBytes), maxBytes);
        }
    }
    SDL_RWclose(rw);
    // An empty file or one of unknown size skips this test, so zero bytes read from it count as
    // success.
    if (size > 0 && bytes.size() < static_cast<size_t>(size)) {
        bytes.clear();
        return "read failed before the end of the file";
    }
    return {};
}

std::shared_ptr<FetchRequest> Assets::FetchText(const std::string& path) {
    std::string full = !path.empty() && path.front() == '/' ? path : Path(path);
    auto impl = std::make_shared<FetchRequest::Impl>();
    // The path and the gate are settled on the calling thread, so the worker never reads
    // Setting(). It captures the result and not the Impl: holding the Impl would keep the job's
    // owner alive from inside the job, and dropping the request would not reach ~Impl until the
    // read ended.
    impl->job =
        AsyncJob::Run([result = impl->result, full = std::move(full), gate = Setting().readGate] {
            if (gate) gate();
            // Reads straight into the shared text; ReadFile leaves it empty on failure, so a
            // request ends with an error or a text, not both.
            std::string error = ReadFile(full, kMaxFetchBytes, result->text);
            if (!error.empty()) result->error = "cannot read " + full + ": " + error;
            result->done.store(true, std::memory_order_release);
        });
    return std::make_shared<FetchRequest>(std::move(impl));
}

void Assets::SetReadGateForTests(std::function<void()> gate) {
    Setting().readGate = std::move(gate);
}

}  // namespace sv
