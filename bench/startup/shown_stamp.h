#pragma once
// The moment a start-up program has its frame on screen, for bench_startup: when SV_SHOWN_FD
// names a descriptor (a pipe that bench_startup made), CLOCK_MONOTONIC in nanoseconds is
// written there as one line. Whatever comes after the present (the pacing sleep, closing the
// sound device, the process's exit) is then no part of the time measured.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

inline void StampShown() {
    const char* fd = std::getenv("SV_SHOWN_FD");
    if (!fd || !*fd) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%lld\n",
                                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    if (n > 0 && write(std::atoi(fd), line, static_cast<size_t>(n)) < 0) std::perror("stamp");
}
