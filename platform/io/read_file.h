#pragma once
// Reading a whole file that comes from outside (the preferences, scripts). Regular files only,
// so a FIFO or a device is refused at once instead of blocking in open or reading for ever, and
// no more than a bound, so a huge file is refused before it fills memory.

#include <cstddef>
#include <string>

namespace sv {

struct FileText {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Failed;
    std::string text;     // Ok: the file's bytes
    std::string problem;  // otherwise why, in a few words ("not a regular file")
};

FileText ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace sv
