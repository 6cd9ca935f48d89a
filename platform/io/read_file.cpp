/*
 * Opens a path, checks the opened descriptor rather than the path, then reads it in a bounded
 * loop. The status starts as Failed and becomes Ok only after a complete read, so a refusal past
 * the open just sets the problem.
 */
#include "platform/io/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sv {

namespace {

std::string TooLarge(long long size, std::size_t maxBytes) {
    return std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " allowed";
}

}  // namespace

FileText ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    FileText out;
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Only an absent path counts as Missing; a permission error, say, is Failed.
        out.status = errno == ENOENT ? FileText::Status::Missing : FileText::Status::Failed;
        out.problem = std::strerror(errno);
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out.problem = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        out.problem = "a folder, not a file";
    } else if (!S_ISREG(st.st_mode)) {
        out.problem = "not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        out.problem = TooLarge(st.st_size, maxBytes);
    } else {
        // Reads one byte past the bound: the file may have grown since fstat.
        out.text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        for (;;) {
            // With a bound of 10000, a 5000-byte file fills its buffer, grows it to 9096, then
            // reads 0 and ends.
            if (done == out.text.size()) out.text.resize(std::min(done + 4096, maxBytes + 1));
            // No growth left: the byte past the bound has been read.
            if (done == out.text.size()) break;
            const ssize_t n = ::read(fd, out.text.data() + done, out.text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out.problem = std::strerror(errno);
                break;
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        // Cuts the unread tail, also when the file shrank after fstat.
        out.text.resize(done);
        if (out.problem.empty() && done > maxBytes) out.problem = TooLarge(done, maxBytes);
        if (out.problem.empty()) out.status = FileText::Status::Ok;
    }
    ::close(fd);
    // A partial read never reaches the caller.
    if (out.status != FileText::Status::Ok) out.text.clear();
    return out;
}

}  // namespace sv
