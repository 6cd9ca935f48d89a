#pragma once
// WAV encoding of a clip: 16-bit PCM mono at the clip's rate. Used to hand clips to the mixer
// and by the tool that renders the game's sounds for listening.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace sv {

// The whole file: a 44-byte RIFF header followed by the samples, little-endian.
std::vector<uint8_t> EncodeWav(const AudioClip& clip);

// Writes the file through a temporary next to it, so a failed write leaves any old file whole.
// On failure returns false and, when `error` is given, one line saying why.
bool WriteWav(const std::string& path, const AudioClip& clip, std::string* error = nullptr);

}  // namespace sv
