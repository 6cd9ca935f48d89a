#pragma once
// The packaged assets folder, the asynchronous fetch of a file's text from it, and the one
// reader of packaged files. Files are read through SDL's RWops, which on Android read the APK's
// assets (by a name relative to its assets folder) and elsewhere the file system.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct SDL_RWops;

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
    // The largest file FetchText reads: the packaged texts are a few kilobytes.
    static constexpr size_t kMaxFetchBytes = size_t{8} << 20;

    // Set by --assets; otherwise the folder FolderBeside finds for the executable. Never ends
    // in "/", so callers append "/AdIDText/…". Empty on Android: the APK's assets folder.
    static const std::string& folder();
    // A relative `dir` is made absolute against the current folder, so paths built from
    // folder() stay absolute. Empty: back to the default.
    static void SetFolder(const std::string& dir);
    // Where an executable in `executableDir` finds its assets: "assets" beside it (a build
    // folder), else "../share/skyvolley" (an installed game); the first when neither exists.
    static std::string FolderBeside(const std::string& executableDir);
    // The name a packaged file is read by: folder() + "/" + relative (just `relative` where
    // folder() is empty).
    static std::string Path(const std::string& relative);

    // Reads `path` (absolute, or relative to the assets folder) on a worker thread.
    static std::shared_ptr<FetchRequest> FetchText(const std::string& path);

    // Reads all of `path` into `bytes` on the calling thread. A path that names something on
    // disk must be a regular file of at most `maxBytes`, checked before anything is read (a
    // folder or a device opened as a file reads nonsense or never ends); a file inside an APK
    // is checked by its size. Returns "" on success, else the reason (bytes then empty).
    static std::string ReadFile(const std::string& path, size_t maxBytes, std::string& bytes);
    // Opens `path` for reading with the same checks, for a reader that takes the file a piece
    // at a time (an image, a sound): a name on disk is opened without blocking (a FIFO would
    // wait for a writer) and checked on that descriptor before a byte is read. Returns nullptr
    // with the reason in `problem`. A failure on disk says so without SDL's error text, which
    // SDL keeps per thread and never frees on a thread it did not start: workers may call it.
    static SDL_RWops* OpenFile(const std::string& path, size_t maxBytes, std::string& problem);

    // Tests: every fetch started from now on calls `gate` on its worker before it reads (to hold
    // a read in flight); nullptr: none.
    static void SetReadGateForTests(std::function<void()> gate);
};

}  // namespace sv
