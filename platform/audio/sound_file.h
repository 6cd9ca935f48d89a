#pragma once
// Reads a sound file into a clip: how the game loads the sounds that the build baked from the
// synthesiser and the sequencer.

#include <cstddef>
#include <string>

#include "platform/audio/audio.h"

namespace sv {

// Whether a clip read from a file holds its samples or streams them from the file as it plays.
enum class SoundData { Held, Streamed };

// The most each use takes, far above what the build bakes (a sound effect of a few hundred
// kilobytes, a song of a few megabytes): a held clip's samples (47 s at 44.1 kHz), and a sound
// file whole (a streamed song of 12 minutes). Rates outside the range are no sound of ours.
inline constexpr std::size_t kMaxHeldSoundBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxSoundFileBytes = std::size_t{64} << 20;
inline constexpr int kMinSoundRate = 8000, kMaxSoundRate = 192000;

// The WAV file's samples as a clip named `name`; nullptr on a missing, unreadable or damaged
// file, one that is not 16-bit mono PCM or is larger than its use takes, with a one-line
// reason naming the file in `error`; nothing is allocated beyond what the file holds.
// Thread-safe (scene preparation reads on a worker); needs no sound device: the mixer turns
// the clip into its device's format when it first plays. A streamed clip reads only the
// file's header, and checks that its data is all there.
//
// An Ogg Vorbis file (what the build makes of the sounds, a fifth to a tenth of the WAV):
// streamed, only its rate is read from the identification header and its length from the
// last page's position, and the mixer's music player decodes it as it plays; held, it is
// decoded whole (platform/audio/vorbis_decode.h), and must be mono and no longer than a held
// clip takes.
AudioClipRef LoadSoundFile(const std::string& path, const std::string& name, std::string& error,
                           SoundData data = SoundData::Held);

}  // namespace sv
