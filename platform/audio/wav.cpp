/*
 * Builds the complete file image in memory, then writes it under a temporary name and renames it
 * into place. Encoding is finished before the disk is touched, and later failures remove the
 * temporary.
 */
#include "platform/audio/wav.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sv {
namespace {

// Writes little-endian fields into a buffer sized up front (no reallocation while filling).
struct Writer {
    // The next byte to write. Nothing checks the end, so the buffer must be sized for every field
    // beforehand.
    uint8_t* at;
    void U16(uint32_t v) {
        *at++ = static_cast<uint8_t>(v & 0xff);
        *at++ = static_cast<uint8_t>((v >> 8) & 0xff);
    }
    void U32(uint32_t v) {
        U16(v & 0xffff);
        U16(v >> 16);
    }
    void Tag(const char* tag) {
        std::memcpy(at, tag, 4);
        at += 4;
    }
};

}  // namespace

std::vector<uint8_t> EncodeWav(const AudioClip& clip) {
    const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    // A clip with no positive rate is labelled 44100 Hz.
    const uint32_t rate = static_cast<uint32_t>(clip.sampleRate > 0 ? clip.sampleRate : 44100);
    std::vector<uint8_t> out(44 + dataBytes);
    Writer w{out.data()};
    w.Tag("RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes: three samples make 6 data
    // bytes, a 50-byte file and 42 here.
    w.U32(36 + dataBytes);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);  // format chunk size
    w.U16(1);   // PCM
    w.U16(1);   // mono
    w.U32(rate);
    w.U32(rate * 2);  // bytes per second
    w.U16(2);         // bytes per frame
    w.U16(16);        // bits per sample
    w.Tag("data");
    w.U32(dataBytes);
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE, written FE FF.
    for (int16_t s : clip.samples)
        w.U16(static_cast<uint16_t>(s));
    return out;
}

bool WriteWav(const std::string& path, const AudioClip& clip, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = "cannot write " + path + ": " + what;
        return false;
    };
    const std::vector<uint8_t> bytes = EncodeWav(clip);
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return fail(std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Saved now because fclose may change errno.
    const int writeErr = errno;
    // fclose runs whether or not the write succeeded, and can itself fail when it flushes buffered
    // bytes.
    if (std::fclose(f) != 0 || !written) {
        std::remove(temp.c_str());
        return fail(std::strerror(written ? errno : writeErr));
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int renameErr = errno;
        std::remove(temp.c_str());
        return fail(std::strerror(renameErr));
    }
    return true;
}

}  // namespace sv
