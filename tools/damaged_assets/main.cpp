// The damaged-asset matrix: every packaged asset (each baked sprite and sound, each font) is
// replaced, one at a time, by each kind of damage, and the game is run headless on it under an
// address-space cap (what `prlimit --as` sets), from the menu into a game with screenshots (so
// that the renderer reads the backgrounds too). Each run reports its exit status, peak RSS, wall
// and CPU time and the log line naming the file; a run fails when the game does not exit 0,
// hangs, takes more than a budget of memory or a second of CPU beyond the run on intact assets,
// or does not report the file in exactly one line (a file the run does not read at all, as its
// missing case shows, is reported as such).
//
//   sv_damaged_assets [--game EXE] [--assets DIR] [--only NAME,NAME,...] [--damage KIND,...]
//                     [--cap MIB] [--budget MIB] [--jobs N] [--timeout SECONDS] [--frames N]
//
// --game defaults to the build folder's skyvolley (two folders above this tool) and --assets
// to the assets folder beside it. --cap 0 runs without a cap (a sanitizer build reserves more
// address space than any cap allows). Exit status 1 if any run failed.

#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

struct Options {
    std::string game, assets;
    std::set<std::string> only, damages;
    long capMiB = 256, budgetMiB = 64;
    int jobs = 4, timeoutSeconds = 20, frames = 400;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: sv_damaged_assets [--game EXE] [--assets DIR] [--only NAME,...] "
                 "[--damage KIND,...] [--cap MIB] [--budget MIB] [--jobs N] [--timeout S] "
                 "[--frames N]\n");
    return 2;
}

std::set<std::string> SplitList(const std::string& s) {
    std::set<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) out.insert(part);
    return out;
}

Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool WriteAll(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

uint32_t Crc32(const char* data, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= static_cast<uint8_t>(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutBe32(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<char>(v >> (24 - 8 * k));
}
void PutLe32(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<char>(v >> (8 * k));
}

// A PNG of `w` x `h` transparent pixels, written a row at a time (a 16384-square one is a
// megabyte on disk and a gigabyte decoded).
bool WriteBlankPng(const fs::path& p, uint32_t w, uint32_t h) {
    std::vector<png_byte> row(size_t{w} * 4);  // before setjmp: the jump skips no destructor
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < h; ++y)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

enum class Kind { Png, Wav, Ogg, Font };

Kind KindOf(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".png"   ? Kind::Png
           : ext == ".wav" ? Kind::Wav
           : ext == ".ogg" ? Kind::Ogg
                           : Kind::Font;
}

// Where a file's header says how much follows, set to far more than the file holds.
Bytes HugeClaim(Kind kind, Bytes b) {
    switch (kind) {
        case Kind::Png:  // IHDR 65535 x 65535, its checksum made right
            if (b.size() < 33) return b;
            PutBe32(b, 16, 65535);
            PutBe32(b, 20, 65535);
            PutBe32(b, 29, Crc32(b.data() + 12, 17));
            return b;
        case Kind::Wav:  // every chunk's size after the format's: 4 GiB
            for (size_t at = 12; at + 8 <= b.size();) {
                const uint32_t size = static_cast<uint8_t>(b[at + 4]) |
                                      static_cast<uint8_t>(b[at + 5]) << 8 |
                                      static_cast<uint8_t>(b[at + 6]) << 16 |
                                      static_cast<uint32_t>(static_cast<uint8_t>(b[at + 7])) << 24;
                if (b.compare(at, 4, "data") == 0) {
                    PutLe32(b, at + 4, 0xFFFFFFF0u);
                    break;
                }
                at += 8 + size + (size & 1);
            }
            return b;
        case Kind::Ogg:  // the last page's granule position: 2^62 samples
            for (size_t at = b.size() >= 27 ? b.size() - 27 + 1 : 0; at-- > 0;)
                if (b.compare(at, 4, "OggS") == 0) {
                    for (int k = 0; k < 8; ++k)
                        b[at + 6 + k] = static_cast<char>(k == 7 ? 0x40 : 0);
                    break;
                }
            return b;
        case Kind::Font:  // every table's length: 4 GiB
            if (b.size() < 12) return b;
            {
                const size_t tables = static_cast<uint8_t>(b[4]) << 8 | static_cast<uint8_t>(b[5]);
                for (size_t i = 0; i < tables && 12 + 16 * i + 16 <= b.size(); ++i)
                    PutBe32(b, 12 + 16 * i + 12, 0xFFFFFFF0u);
            }
            return b;
    }
    return b;
}

// A 35-byte GIF claiming 65535 x 65535, and a 54-byte BMP claiming 30000 x 30000.
Bytes GifHeader() {
    Bytes b = "GIF89a";
    b += Bytes("\xff\xff\xff\xff\xf7\0\0", 7);
    b += Bytes("\0\0\0\xff\xff\xff", 6);
    b += Bytes("\x2c\0\0\0\0\xff\xff\xff\xff\0\x08", 11);
    b.resize(35, '\0');
    return b;
}
Bytes BmpHeader() {
    Bytes b(54, '\0');
    b[0] = 'B', b[1] = 'M', b[10] = 54, b[14] = 40, b[26] = 1, b[28] = 24;
    PutLe32(b, 18, 30000);
    PutLe32(b, 22, 30000);
    return b;
}

struct Damage {
    const char* name;
    // Makes the damaged file at `to` from the intact one; false: not for this kind of asset.
    std::function<bool(Kind, const fs::path& from, const fs::path& to, const fs::path& work)> make;
};

const std::vector<Damage>& Damages() {
    static const std::vector<Damage> all = {
        // No file at all; a run that does not name it then shows the file unread in this run.
        {"missing", [](Kind, const fs::path&, const fs::path&, const fs::path&) { return true; }},
        {"truncated",
         [](Kind, const fs::path& from, const fs::path& to, const fs::path&) {
             const Bytes b = ReadAll(from);
             return WriteAll(to, b.substr(0, b.size() / 2));
         }},
        {"zero_bytes", [](Kind, const fs::path&, const fs::path& to,
                          const fs::path&) { return WriteAll(to, ""); }},
        {"huge_claim",
         [](Kind kind, const fs::path& from, const fs::path& to, const fs::path&) {
             return WriteAll(to, HugeClaim(kind, ReadAll(from)));
         }},
        // Whole and readable, but far larger than its use: a 16384-square PNG, a WAV of 60 MiB,
        // a song or a font with 40 MiB after it (sparse files where the bytes are zeros).
        {"huge_valid",
         [](Kind kind, const fs::path& from, const fs::path& to, const fs::path& work) {
             if (kind == Kind::Png) {
                 const fs::path big = work / "blank-16384.png";
                 static std::once_flag once;
                 std::call_once(once, [&] { WriteBlankPng(big, 16384, 16384); });
                 return fs::exists(big) && (fs::copy_file(big, to), true);
             }
             Bytes b = ReadAll(from);
             if (kind == Kind::Wav) {
                 b = b.substr(0, 44);
                 if (b.size() < 44) return false;
                 PutLe32(b, 40, 60u << 20);
             }
             if (!WriteAll(to, b)) return false;
             fs::resize_file(to, b.size() + (kind == Kind::Wav ? 60u << 20 : 40u << 20));
             return true;
         }},
        // The largest a sprite (1024 square) or a background (1024 x 2048) may be: read, and
        // drawn within the budget.
        {"largest_taken",
         [](Kind kind, const fs::path& from, const fs::path& to, const fs::path&) {
             if (kind != Kind::Png) return false;
             const bool background = from.filename().string().rfind("background", 0) == 0;
             return WriteBlankPng(to, 1024, background ? 2048 : 1024);
         }},
        {"fifo", [](Kind, const fs::path&, const fs::path& to,
                    const fs::path&) { return ::mkfifo(to.c_str(), 0600) == 0; }},
        {"directory", [](Kind, const fs::path&, const fs::path& to,
                         const fs::path&) { return fs::create_directory(to); }},
        {"gif_header", [](Kind, const fs::path&, const fs::path& to,
                          const fs::path&) { return WriteAll(to, GifHeader()); }},
        {"bmp_header", [](Kind, const fs::path&, const fs::path& to,
                          const fs::path&) { return WriteAll(to, BmpHeader()); }},
    };
    return all;
}

struct Run {
    int status = -1;  // exit status, 128 + signal, or -1 when it hung and was killed
    long rssKiB = 0;
    double seconds = 0, cpuSeconds = 0;  // wall time, and the game's own CPU time
    std::vector<std::string> lines;      // the log lines naming the damaged file
};

// The menu, a click into a game, and screenshots there (the backgrounds are read only when
// drawn); the bot plays on to the end.
std::string Script(const fs::path& dir) {
    const std::string shot = (dir / "shot").string();
    return "1 screenshot " + shot + "-menu.png\n2 click StartBtn\n3 click Player1Btn\n" +
           "150 screenshot " + shot + "-1.png\n151 screenshot " + shot + "-2.png\n" +
           "300 resize 720 1280\n301 screenshot " + shot + "-3.png\n";
}

Run RunGame(const Options& o, const fs::path& dir, const fs::path& assets,
            const std::string& needle) {
    const std::string script = (dir / "script.txt").string(), log = (dir / "log.txt").string(),
                      out = (dir / "out.txt").string(), prefs = (dir / "prefs.json").string();
    WriteAll(script, Script(dir));
    const std::string frames = std::to_string(o.frames), assetsArg = assets.string();
    std::vector<const char*> argv = {
        o.game.c_str(), "--headless", "--scene",      "Start",    "--seed",          "1",
        "--autoplay",   "--frames",   frames.c_str(), "--assets", assetsArg.c_str(), "--script",
        script.c_str(), "--log",      log.c_str(),    "--prefs",  prefs.c_str(),     nullptr};
    const rlim_t cap = static_cast<rlim_t>(o.capMiB) << 20;
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (o.capMiB > 0) {
            const rlimit limit{cap, cap};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        FILE* f = std::fopen(out.c_str(), "w");
        if (f) {
            ::dup2(::fileno(f), 1);
            ::dup2(::fileno(f), 2);
        }
        ::execv(argv[0], const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    if (pid < 0) return run;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t got = ::wait4(pid, &status, WNOHANG, &usage);
        if (got == pid) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(o.timeoutSeconds)) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.rssKiB = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.status = status == -1          ? -1
                 : WIFEXITED(status)   ? WEXITSTATUS(status)
                 : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                       : -1;
    std::set<std::string> seen;
    for (const std::string& file : {log, out}) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            if (needle.empty() || line.find(needle) == std::string::npos) continue;
            // The same line on stderr and in the log counts once.
            std::string bare = line;
            for (const char* level : {"INFO: ", "WARN: ", "ERROR: "})
                if (bare.rfind(level, 0) == 0) bare = bare.substr(std::strlen(level));
            for (size_t at; (at = bare.find(assetsArg)) != std::string::npos;)
                bare.replace(at, assetsArg.size(), "ASSETS");
            if (seen.insert(bare).second) run.lines.push_back(bare);
        }
    }
    return run;
}

// The assets folder as links to the intact files, but for the one at `damaged`.
bool LinkFarm(const fs::path& intact, const fs::path& to, const fs::path& damaged) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(intact, ec)) {
        const fs::path rel = fs::relative(e.path(), intact);
        if (e.is_directory()) {
            fs::create_directories(to / rel, ec);
        } else if (rel != damaged) {
            fs::create_symlink(fs::absolute(e.path()), to / rel, ec);
        }
        if (ec) return false;
    }
    return true;
}

struct Case {
    fs::path asset;  // relative to the assets folder
    const Damage* damage = nullptr;
    Run run;
    bool ran = false;
    std::string problem;  // why the run fails, empty when it held
};

std::string Mib(long kib) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", kib / 1024.0);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string v = argv[++i];
        if (a == "--game")
            o.game = v;
        else if (a == "--assets")
            o.assets = v;
        else if (a == "--only")
            o.only = SplitList(v);
        else if (a == "--damage")
            o.damages = SplitList(v);
        else if (a == "--cap")
            o.capMiB = std::atol(v.c_str());
        else if (a == "--budget")
            o.budgetMiB = std::atol(v.c_str());
        else if (a == "--jobs")
            o.jobs = std::max(1, std::atoi(v.c_str()));
        else if (a == "--timeout")
            o.timeoutSeconds = std::max(1, std::atoi(v.c_str()));
        else if (a == "--frames")
            o.frames = std::max(310, std::atoi(v.c_str()));
        else
            return Usage();
    }
    if (o.game.empty()) {
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        o.game = (self.parent_path() / ".." / ".." / "skyvolley").lexically_normal().string();
    }
    if (o.assets.empty()) o.assets = (fs::path(o.game).parent_path() / "assets").string();
    o.game = fs::absolute(o.game).string();
    o.assets = fs::absolute(o.assets).string();
    if (::access(o.game.c_str(), X_OK) != 0 || !fs::is_directory(o.assets)) {
        std::fprintf(stderr, "sv_damaged_assets: no game at %s or no assets at %s\n",
                     o.game.c_str(), o.assets.c_str());
        return 2;
    }

    std::vector<Case> cases;
    for (const char* folder : {"art", "sounds", "fonts"}) {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(o.assets) / folder, ec))
            if (e.is_regular_file()) files.push_back(fs::path(folder) / e.path().filename());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            if (!o.only.empty() && !o.only.count(f.filename().string())) continue;
            for (const Damage& d : Damages())
                if (o.damages.empty() || o.damages.count(d.name)) {
                    Case c;
                    c.asset = f;
                    c.damage = &d;
                    cases.push_back(std::move(c));
                }
        }
    }
    std::string pattern = (fs::temp_directory_path() / "sv_damaged_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::perror("mkdtemp"), 1;
    const fs::path work = pattern;

    std::printf(
        "damaged assets: %zu cases, %s, under an address-space cap of %s, budget +%ld "
        "MiB and +1 s over the intact run\n",
        cases.size(), o.game.c_str(),
        o.capMiB > 0 ? (std::to_string(o.capMiB) + " MiB").c_str() : "none", o.budgetMiB);
    const fs::path intactDir = work / "intact";
    fs::create_directories(intactDir / "assets");
    LinkFarm(o.assets, intactDir / "assets", {});
    const Run intact = RunGame(o, intactDir, intactDir / "assets", "");
    std::printf("intact: exit %d, peak RSS %s MiB, %.2f s (CPU %.2f s)\n", intact.status,
                Mib(intact.rssKiB).c_str(), intact.seconds, intact.cpuSeconds);
    if (intact.status != 0) {
        std::fprintf(stderr, "the game does not run on the intact assets (see %s)\n",
                     (intactDir / "out.txt").c_str());
        return 1;
    }

    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < cases.size();) {
            Case& c = cases[i];
            const fs::path dir = work / ("case" + std::to_string(i));
            fs::create_directories(dir / "assets");
            if (!LinkFarm(o.assets, dir / "assets", c.asset)) continue;
            const fs::path to = dir / "assets" / c.asset;
            if (!c.damage->make(KindOf(c.asset), fs::path(o.assets) / c.asset, to, work)) {
                fs::remove_all(dir);
                continue;  // not a damage of this kind of file
            }
            c.run = RunGame(o, dir, dir / "assets", c.asset.filename().string());
            c.ran = true;
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < o.jobs; ++j)
        threads.emplace_back(worker);
    for (std::thread& t : threads)
        t.join();

    // A file whose absence no line names is not read in this run: its damage goes unseen.
    std::set<fs::path> unread;
    for (const Case& c : cases)
        if (c.ran && std::string(c.damage->name) == "missing" && c.run.lines.empty())
            unread.insert(c.asset);
    auto judge = [&](Case& c) {
        // A valid file may be taken (a long song streams), so it may go unmentioned.
        const std::string kind = c.damage->name;
        const bool mayBeTaken = kind == "largest_taken" || kind == "huge_valid";
        c.problem.clear();
        if (c.run.status == -1)
            c.problem = "hung";
        else if (c.run.status != 0)
            c.problem = "exit " + std::to_string(c.run.status);
        else if (c.run.rssKiB > intact.rssKiB + o.budgetMiB * 1024)
            c.problem = "memory";
        else if (c.run.cpuSeconds > intact.cpuSeconds + 1 || c.run.seconds > intact.seconds + 5)
            c.problem = "slow";
        else if (!unread.count(c.asset) && c.run.lines.size() != 1 &&
                 !(mayBeTaken && c.run.lines.empty()))
            c.problem = std::to_string(c.run.lines.size()) + " lines";
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        if (!c.ran) continue;
        judge(c);
        // Time is what a busy machine bends: a slow run is timed again, alone, before it counts.
        const fs::path dir = work / ("case" + std::to_string(i));
        if (c.problem == "slow") {
            c.run = RunGame(o, dir, dir / "assets", c.asset.filename().string());
            judge(c);
        }
        std::error_code ec;
        if (c.problem.empty()) fs::remove_all(dir, ec);
    }

    std::printf("%-28s %-13s %5s %9s %7s %6s %6s  %s\n", "asset", "damage", "exit", "peak MiB",
                "+MiB", "wall s", "CPU s", "log line");
    int failed = 0, ran = 0;
    long worstRss = 0;
    double worstSeconds = 0;
    for (const Case& c : cases) {
        if (!c.ran) continue;
        ++ran;
        worstRss = std::max(worstRss, c.run.rssKiB - intact.rssKiB);
        worstSeconds = std::max(worstSeconds, c.run.cpuSeconds);
        std::string line = c.run.lines.empty()
                               ? (unread.count(c.asset) ? "(none: not read in this run)" : "(none)")
                               : c.run.lines[0];
        if (c.run.lines.size() > 1) line += "  (+" + std::to_string(c.run.lines.size() - 1) + ")";
        std::printf("%-28s %-13s %5s %9s %+7.1f %6.2f %6.2f  %s%s\n", c.asset.string().c_str(),
                    c.damage->name,
                    c.run.status == -1 ? "hung" : std::to_string(c.run.status).c_str(),
                    Mib(c.run.rssKiB).c_str(), (c.run.rssKiB - intact.rssKiB) / 1024.0,
                    c.run.seconds, c.run.cpuSeconds,
                    c.problem.empty() ? "" : ("FAILED (" + c.problem + ") ").c_str(), line.c_str());
        if (!c.problem.empty()) {
            ++failed;
            std::fprintf(stderr, "FAILED (%s): %s %s\n", c.problem.c_str(), c.asset.c_str(),
                         c.damage->name);
        }
    }
    std::printf("%d runs, %d failed; worst +%s MiB of peak RSS, most CPU %.2f s (intact %.2f s)\n",
                ran, failed, Mib(worstRss).c_str(), worstSeconds, intact.cpuSeconds);
    if (failed)
        std::printf("the failed runs' folders are kept under %s\n", work.c_str());
    else
        fs::remove_all(work);
    return failed ? 1 : 0;
}
