#pragma once
// The packaged assets folder and the asynchronous fetch of a file's text from it.

#include <memory>
#include <string>

namespace sv {

class FetchRequest {
public:
    bool isDone() const;
    // Empty on success; otherwise a one-line description of the failure.
    const std::string& error() const;
    const std::string& text() const;
    struct Impl;
    explicit FetchRequest(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

private:
    std::shared_ptr<Impl> impl_;
};

class Assets {
public:
    // The folder "assets" next to the executable unless set (command line --assets).
    static const std::string& folder();
    static void SetFolder(const std::string& dir);
    // Reads `path` (absolute, or relative to the assets folder) on a worker thread.
    static std::shared_ptr<FetchRequest> FetchText(const std::string& path);
};

}  // namespace sv
