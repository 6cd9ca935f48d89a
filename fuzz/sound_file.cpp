// The reader of the baked sounds: any file is a clip at a rate the mixer takes, held with no
// more samples than its use takes (and, from a WAV, than the file holds; an Ogg Vorbis file is
// decoded), or streamed from data the file holds, or refused in one line naming it; nothing of
// the size a header claims is allocated first.

#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "platform/audio/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = sv::fuzz::ScratchFolder() + "/sound.wav";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << sv::fuzz::Text(data, size);
    for (sv::SoundData use : {sv::SoundData::Held, sv::SoundData::Streamed}) {
        std::string error;
        const sv::AudioClipRef clip = sv::LoadSoundFile(path, "fuzzed", error, use);
        if (!clip) {
            sv::fuzz::Check(error.rfind(path + ": ", 0) == 0 && error.size() > path.size() + 2 &&
                                error.find('\n') == std::string::npos,
                            "one line naming the file: " + error);
            continue;
        }
        sv::fuzz::Check(clip->name == "fuzzed" && clip->sampleRate > 0, "a named clip at a rate");
        if (use == sv::SoundData::Held) {
            const bool vorbis = size >= 4 && sv::fuzz::Text(data, 4) == "OggS";
            sv::fuzz::Check(!clip->stream && (vorbis || clip->samples.size() * 2 <= size) &&
                                clip->samples.size() * 2 <= sv::kMaxHeldSoundBytes,
                            "held samples are in the file and within a held sound's budget");
        } else if (clip->stream->encoding == sv::AudioClip::Encoding::Pcm16) {
            sv::fuzz::Check(
                clip->stream->offset >= 0 &&
                    static_cast<size_t>(clip->stream->offset) + clip->stream->frames * 2 <= size,
                "streamed samples are all in the file");
        }
    }
    return 0;
}
