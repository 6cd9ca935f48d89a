#pragma once
// Internal to platform/audio: the mixer's channels, the chunk cache and the audio clock that
// sources and one-shots share. Main thread only.

#include "platform/audio/audio.h"

namespace sv::audio_detail {

// Unscaled run time minus the time spent paused: what a paused sound does not hear.
double Clock();
bool DeviceOpen();

// Starts `clip` on a free channel owned by `owner` (nullptr for a one-shot). Returns the
// channel, or -1 when there is no device or every channel is busy.
int StartChannel(const AudioClipRef& clip, bool loop, float volume, float pan, const void* owner);
// True while `channel` still plays the sound that `owner` started there.
bool ChannelPlaying(int channel, const void* owner);
void StopChannel(int channel, const void* owner);
void SetChannelVolume(int channel, const void* owner, float volume);

void CountOneShot(const std::string& clipName);
int OneShots(const std::string& clipName);

}  // namespace sv::audio_detail
