#pragma once
// Internal to platform/audio: the mixer's channels, the chunk cache and the audio clock that
// sources and one-shots share. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/audio.h"

namespace sv::audio_detail {

// Unscaled run time minus the time spent paused: what a paused sound does not hear.
double Clock();
bool DeviceOpen();

// Starts `clip` on a free channel owned by `owner` (nullptr for a one-shot). Returns the
// channel, or -1 when there is no device or every channel is busy. A long loop (music) plays
// from its own samples on the music line while that is free, rather than as a chunk.
int StartChannel(const AudioClipRef& clip, bool loop, float volume, float pan, const void* owner);
// True while `channel` still plays the sound that `owner` started there.
bool ChannelPlaying(int channel, const void* owner);
void StopChannel(int channel, const void* owner);
void SetChannelVolume(int channel, const void* owner, float volume);

// Whether `channel` is the music line.
bool OnMusicLine(int channel);
// The music line's mixing: adds `frames` of `samples` from `at` (which it advances, looping at
// the end) at `volume` (0-128) to every one of `channels` interleaved 16-bit channels of `out`.
void MixMusicLine(const std::vector<int16_t>& samples, size_t& at, int volume, int16_t* out,
                  int frames, int channels);

void CountOneShot(const std::string& clipName);
int OneShots(const std::string& clipName);

}  // namespace sv::audio_detail
