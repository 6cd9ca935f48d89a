#include "platform/io/assets.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/core/async.h"

namespace sv {

namespace {

// What the worker fills; shared with it so that the worker never touches a dropped request.
struct FetchResult {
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
        std::erase_if(jobs, [](const std::shared_ptr<AsyncJob>& j) { return j->isDone(); });
        jobs.push_back(std::move(job));
    }
};

Orphans& DroppedJobs() {
    static Orphans o;
    return o;
}

std::string& FolderSetting() {
    static std::string folder;
    return folder;
}

std::string WithoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

void ReadFile(const std::string& path, FetchResult& out) {
    auto fail = [&](int err) {
        out.text.clear();
        out.error = "cannot read " + path + ": " + std::strerror(err);
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(EISDIR);
    }
    if (st.st_size > 0) out.text.reserve(static_cast<size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return fail(err);
        }
        if (n == 0) break;
        out.text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
}

}  // namespace

struct FetchRequest::Impl {
    std::shared_ptr<FetchResult> result = std::make_shared<FetchResult>();
    std::shared_ptr<AsyncJob> job;

    ~Impl() {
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
    std::string& folder = FolderSetting();
    if (folder.empty()) {
        if (char* base = SDL_GetBasePath()) {
            folder = std::string(base) + "assets";
            SDL_free(base);
        } else {
            folder = std::filesystem::absolute("assets").string();
        }
    }
    return folder;
}

void Assets::SetFolder(const std::string& dir) {
    FolderSetting() =
        dir.empty() ? std::string() : WithoutTrailingSlash(std::filesystem::absolute(dir).string());
}

std::shared_ptr<FetchRequest> Assets::FetchText(const std::string& path) {
    std::string full = !path.empty() && path.front() == '/' ? path : folder() + "/" + path;
    auto impl = std::make_shared<FetchRequest::Impl>();
    impl->job = AsyncJob::Run([result = impl->result, full = std::move(full)] {
        ReadFile(full, *result);
        result->done.store(true, std::memory_order_release);
    });
    return std::make_shared<FetchRequest>(std::move(impl));
}

}  // namespace sv
