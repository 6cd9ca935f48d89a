/*
 * Turns a compressed stream in memory into exactly the number of samples the caller expects, or
 * reports failure. The build picks one of two DecodeVorbis bodies: one reads through an SDL memory
 * stream, the other through callbacks over a Reader, with library functions looked up at run time.
 * Both make room for one sample more than expected, decode until that room is full or the stream
 * ends, close the decoder, trim the buffer and then compare the count.
 */
#include "platform/audio/vorbis_decode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#if defined(__EMSCRIPTEN__)
#include <SDL.h>
#else
#include <vorbis/vorbisfile.h>

#include "platform/core/shared_library.h"
#endif

namespace sv {
namespace {

// Read a block at a time, so that one more sample than the stream should hold shows.
constexpr std::size_t kBlock = 16384;

// Returns false so that a caller can fail in one expression; after || it runs, and sets the error,
// only when the check before it failed.
bool Damaged(std::string& error) {
    error = "a damaged Ogg Vorbis stream";
    return false;
}

}  // namespace

#if defined(__EMSCRIPTEN__)

// stb_vorbis as the web build's SDL_mixer compiles it in: it reads through SDL's RWops only.
struct stb_vorbis;
extern "C" stb_vorbis* stb_vorbis_open_rwops(SDL_RWops* rwops, int close_on_free, int* error,
                                             const void* alloc);
extern "C" int stb_vorbis_get_samples_short_interleaved(stb_vorbis* f, int channels, short* buffer,
                                                        int num_shorts);
extern "C" void stb_vorbis_close(stb_vorbis* f);

bool DecodeVorbis(const std::uint8_t* bytes, std::size_t size, std::size_t frames,
                  std::vector<std::int16_t>& samples, std::string& error) {
    SDL_RWops* file = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    int why = 0;
    // The 0 leaves closing the SDL stream to this function, which does so both when the open fails
    // and after decoding.
    stb_vorbis* stream = file ? stb_vorbis_open_rwops(file, 0, &why, nullptr) : nullptr;
    if (!stream) {
        if (file) SDL_RWclose(file);
        return Damaged(error);
    }
    // The extra slot exposes a stream that is too long: with frames 1000, one of 1200 samples
    // stops at 1001, which is not 1000, and fails.
    samples.assign(frames + 1, 0);
    std::size_t at = 0;
    // got starts at 1 just to enter the loop. While at <= frames there is room for at least one
    // sample, so want is never 0.
    for (int got = 1; got > 0 && at <= frames;) {
        const int want = static_cast<int>(std::min(kBlock, frames + 1 - at));
        got = stb_vorbis_get_samples_short_interleaved(stream, 1, samples.data() + at, want);
        if (got > 0) at += static_cast<std::size_t>(got);
    }
    // The decoder goes first, as it reads through the SDL stream.
    stb_vorbis_close(stream);
    SDL_RWclose(file);
    samples.resize(std::min(at, frames));
    return at == frames || Damaged(error);
}

#else

namespace {

// The file in memory, as libvorbisfile reads it.
struct Reader {
    const std::uint8_t* bytes;
    // at never passes size: Read and Seek both keep it within, so size - at cannot wrap.
    std::size_t size, at = 0;
};

// Follows fread: it counts whole items, not bytes. With 10 bytes left, a request for 5 items of 4
// copies 8 bytes and returns 2. An item size of 0 returns 0 rather than dividing by it.
std::size_t Read(void* to, std::size_t size, std::size_t count, void* from) {
    auto* r = static_cast<Reader*>(from);
    const std::size_t n = size ? std::min(count, (r->size - r->at) / size) : 0;
    std::memcpy(to, r->bytes + r->at, n * size);
    r->at += n * size;
    return n;
}

// Follows fseek: 0 on success, -1 for a target outside the data, with the position unchanged. The
// very end is a valid target, from which Read returns 0.
int Seek(void* from, ogg_int64_t offset, int whence) {
    auto* r = static_cast<Reader*>(from);
    const ogg_int64_t base = whence == SEEK_CUR   ? static_cast<ogg_int64_t>(r->at)
                             : whence == SEEK_END ? static_cast<ogg_int64_t>(r->size)
                                                  : 0;
    if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(r->size)) return -1;
    r->at = static_cast<std::size_t>(base + offset);
    return 0;
}

long Tell(void* from) {
    return static_cast<long>(static_cast<Reader*>(from)->at);
}

// libvorbisfile, loaded at the first sound decoded rather than at the program's start (as the
// mixer's library is: mix_library.h), and kept for the run. Its functions by their names.
struct VorbisFile {
    // decltype takes the signatures from the header without calling the functions, so the program
    // needs no link to the library; the addresses come from Library().
    decltype(&ov_open_callbacks) open = nullptr;
    decltype(&ov_info) info = nullptr;
    decltype(&ov_read) read = nullptr;
    decltype(&ov_clear) clear = nullptr;
    // Empty when the functions may be called; DecodeVorbis tests this first.
    std::string error;
};

// Both statics are set up once, even if several threads arrive together. A failed load is kept as
// well: later calls return the same error without trying again. The file is static because the
// function pointers lead into it.
const VorbisFile& Library() {
    static SharedLibrary file(SV_VORBISFILE_LIBRARY);
    static const VorbisFile library = [] {
        VorbisFile l;
        if (!file.Load(l.error)) return l;
        auto find = [&l](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)> >(file.Symbol(name));
            // Keeps the first missing name; later ones do not overwrite it.
            if (!function && l.error.empty())
                l.error = SV_VORBISFILE_LIBRARY ": no " + std::string(name);
        };
        find(l.open, "ov_open_callbacks");
        find(l.info, "ov_info");
        find(l.read, "ov_read");
        find(l.clear, "ov_clear");
        return l;
    }();
    return library;
}

}  // namespace

bool DecodeVorbis(const std::uint8_t* bytes, std::size_t size, std::size_t frames,
                  std::vector<std::int16_t>& samples, std::string& error) {
    const VorbisFile& ov = Library();
    if (!ov.error.empty()) {
        error = "no Ogg Vorbis decoder (" + ov.error + ")";
        return false;
    }
    Reader reader{bytes, size};
    OggVorbis_File stream;
    // There is no close callback, since the bytes belong to the caller, and no data read ahead,
    // hence nullptr and 0.
    if (ov.open(&reader, &stream, nullptr, 0, {Read, Seek, nullptr, Tell}) != 0)
        return Damaged(error);
    const vorbis_info* info = ov.info(&stream, -1);
    // The count below takes two bytes as one frame, which holds for a single channel only. Any
    // other count skips the loop but still reaches the clear.
    bool ok = info && info->channels == 1;
    samples.assign(frames + 1, 0);
    const std::size_t end = samples.size() * sizeof(std::int16_t);
    std::size_t at = 0;
    auto* out = reinterpret_cast<char*>(samples.data());
    const int bigEndian = std::endian::native == std::endian::big;
    // Positions here are in bytes, as ov_read counts them: 1000 frames give an end of 2002, and
    // success means stopping at 2000.
    for (long got = 1; ok && got > 0 && at < end;) {
        int section = 0;
        got = ov.read(&stream, out + at, static_cast<int>(std::min(kBlock, end - at)), bigEndian, 2,
                      1, &section);  // 16-bit signed samples in the host's byte order
        if (got < 0)
            ok = false;  // a hole or a damaged packet
        else
            at += static_cast<std::size_t>(got);
    }
    ov.clear(&stream);
    samples.resize(std::min(at / sizeof(std::int16_t), frames));
    // ok is tested besides the count, as a stream can yield all its samples and then fail on the
    // next read.
    return (ok && at == frames * sizeof(std::int16_t)) || Damaged(error);
}

#endif

}  // namespace sv
