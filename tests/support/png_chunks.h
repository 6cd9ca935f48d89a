#pragma once
// A PNG file's bytes cut into its chunks, to damage one in a chosen way and put the file back
// together: with its CRC left as it was (what a changed byte on disk looks like) or made to match
// (what only a faulty writer makes).

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sv::test {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct PngChunk {
    std::string type, data;
    uint32_t crc = 0;  // as stored
    uint32_t RightCrc() const {
        uLong c = crc32(0L, reinterpret_cast<const Bytef*>(type.data()), 4);
        return static_cast<uint32_t>(
            crc32(c, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    }
};

inline uint32_t Be32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

inline std::string Be32Bytes(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The chunks after the 8-byte signature of a whole file.
inline std::vector<PngChunk> SplitPng(const std::string& bytes) {
    std::vector<PngChunk> out;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = Be32(bytes, at);
        PngChunk c{bytes.substr(at + 4, 4), bytes.substr(at + 8, length), 0};
        c.crc = Be32(bytes, at + 8 + length);
        out.push_back(c);
        at += 12 + length;
    }
    return out;
}

inline std::string JoinPng(const std::vector<PngChunk>& chunks) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    for (const PngChunk& c : chunks)
        out += Be32Bytes(static_cast<uint32_t>(c.data.size())) + c.type + c.data + Be32Bytes(c.crc);
    return out;
}

// The first chunk of `type` (nullptr when there is none).
inline PngChunk* FindChunk(std::vector<PngChunk>& chunks, const std::string& type) {
    for (PngChunk& c : chunks)
        if (c.type == type) return &c;
    return nullptr;
}

}  // namespace sv::test
