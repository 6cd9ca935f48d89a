#pragma once
// Reads a sound file into a clip: how the game loads the sounds that the build baked from the
// synthesiser and the sequencer.

#include <string>

#include "platform/audio/audio.h"

namespace sv {

// Whether a clip read from a file holds its samples or streams them from the file as it plays.
enum class SoundData { Held, Streamed };

// The WAV file's samples as a clip named `name`; nullptr on a missing, unreadable or damaged
// file, or one that is not 16-bit mono PCM, with a one-line reason naming the file in `error`.
// Thread-safe (scene preparation reads on a worker); needs no sound device: the mixer turns
// the clip into its device's format when it first plays. A streamed clip reads only the
// file's header, and checks that its data is all there.
//
// An Ogg Vorbis file (what the build makes of the music, a tenth of its WAV) is read only as a
// stream: its rate from the identification header and its length from the last page's
// position; the mixer's music player decodes it as it plays. Held, it is refused by name.
AudioClipRef LoadSoundFile(const std::string& path, const std::string& name, std::string& error,
                           SoundData data = SoundData::Held);

}  // namespace sv
