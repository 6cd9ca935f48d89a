#pragma once
// The packaged assets folder and the asynchronous fetch of a file's text from it.

#include <memory>
#include <string>

namespace sv {

// A fetch in flight. Safe to poll from the main thread while the worker reads; text() and
// error() read empty until isDone(). Dropping the request early is fine: the read finishes
// in the background and its result is discarded.
class FetchRequest {
  public:
    bool isDone() const;
    // Empty on success; otherwise a one-line description of the failure.
    const std::string& error() const;
    // The file's exact bytes (UTF-8 text is passed through untouched).
    const std::string& text() const;
    // Blocks until the read has finished (code that runs outside the frame loop).
    void Wait() const;
    struct Impl;
    explicit FetchRequest(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

  private:
    std::shared_ptr<Impl> impl_;
};

class Assets {
  public:
    // The folder "assets" next to the executable unless set (command line --assets). Never
    // ends in "/", so callers append "/AdIDText/…".
    static const std::string& folder();
    // A relative `dir` is made absolute against the current folder, so paths built from
    // folder() stay absolute.
    static void SetFolder(const std::string& dir);
    // Reads `path` (absolute, or relative to the assets folder) on a worker thread.
    static std::shared_ptr<FetchRequest> FetchText(const std::string& path);
};

}  // namespace sv
