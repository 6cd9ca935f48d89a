#pragma once
// Decodes a whole mono Ogg Vorbis file held in memory into 16-bit samples: how a held clip (a
// sound effect) is read from the Ogg Vorbis file the build made of it. Natively through
// libvorbisfile (loaded at the first file decoded; the mixer's library links it too), in the
// browser through the decoder built into the web build's SDL_mixer, which its music player
// uses there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// Replaces `samples` with the stream's `frames` samples (what its last page says it holds;
// the caller has read the headers, which say it is mono); false with a reason in `error` (no
// file name: the caller has it) when the stream does not decode to exactly that many, or no
// decoder can be loaded.
// Thread-safe; needs no sound device.
bool DecodeVorbis(const std::uint8_t* bytes, std::size_t size, std::size_t frames,
                  std::vector<std::int16_t>& samples, std::string& error);

}  // namespace sv
