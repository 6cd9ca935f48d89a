#pragma once
// Internal to platform/audio: the mixer's channels, the chunk cache and the audio clock that
// sources and one-shots share. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio/audio.h"

struct SDL_RWops;

namespace sv::audio_detail {

// Unscaled run time minus the time spent paused: what a paused sound does not hear.
double Clock();
bool DeviceOpen();

// Starts `clip` on a free channel owned by `owner` (nullptr for a one-shot). Returns the
// channel, or -1 when there is no device or every channel is busy. A long loop (music) plays
// from its own samples on the music line while that is free, rather than as a chunk. A
// source's loop asked for before a device opens waits for it (its channel reads as playing)
// and starts from its beginning as Audio::Open opens one.
int StartChannel(const AudioClipRef& clip, bool loop, float volume, float pan, const void* owner);
// True while `channel` still plays the sound that `owner` started there.
bool ChannelPlaying(int channel, const void* owner);
void StopChannel(int channel, const void* owner);
void SetChannelVolume(int channel, const void* owner, float volume);

// Reads a clip's samples in order, from memory or, for a streamed clip, from its file (opened
// here and closed with the reader). Used by one thread at a time.
class ClipReader {
  public:
    explicit ClipReader(AudioClipRef clip);
    ~ClipReader();
    ClipReader(const ClipReader&) = delete;
    ClipReader& operator=(const ClipReader&) = delete;

    // False when a streamed clip's file cannot be opened at its data; `error` says why.
    bool ok() const;
    const std::string& error() const { return error_; }
    // Up to `n` samples from where it is: fewer only at the clip's end (or where its file
    // fails to read), none from there on.
    size_t Read(int16_t* out, size_t n);
    // Back to the first sample.
    void Rewind();

  private:
    AudioClipRef clip_;
    SDL_RWops* file_ = nullptr;
    size_t at_ = 0;
    std::string error_;
};

// The music line's mixing: adds `frames` mono `samples` at `volume` (0-128) to every one of
// `channels` interleaved 16-bit channels of `out`, saturating.
void MixMusicLine(const int16_t* samples, size_t frames, int volume, int16_t* out, int channels);

void CountOneShot(const std::string& clipName);
int OneShots(const std::string& clipName);

}  // namespace sv::audio_detail
