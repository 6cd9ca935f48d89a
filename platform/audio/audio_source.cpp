/*
 * A source remembers a channel number and a start time: Play sets both, Stop clears both, and
 * isPlaying reads them. Channel calls also pass the source as owner; one-shots pass none and keep
 * no channel number, so nothing here can stop them later.
 */
#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"

namespace sv {
namespace {
// Half the width of the play field in world units: a one-shot at its edge pans this far.
constexpr float kPanHalfWidth = 3.6f;
constexpr float kMaxPan = 0.35f;
}  // namespace

AudioSource::~AudioSource() {
    audio_detail::StopChannel(channel_, this);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Play() {
    // Counted before the clip check, so playing an empty source still counts.
    ++playCount_;
    Stop();
    if (!clip || clip->frames() == 0) return;
    startedAt_ = audio_detail::Clock();
    channel_ = audio_detail::StartChannel(clip, loop, volume_, 0.0f, this);
}

void AudioSource::Stop() {
    audio_detail::StopChannel(channel_, this);
    channel_ = -1;
    startedAt_ = -1;
}

bool AudioSource::isPlaying() const {
    if (startedAt_ < 0 || !clip || clip->frames() == 0) return false;
    // Without a channel the clock decides: a 2-second clip reads as playing until 2 seconds after
    // startedAt_, a loop until Stop.
    if (channel_ >= 0) return audio_detail::ChannelPlaying(channel_, this);
    if (loop) return true;
    return audio_detail::Clock() - startedAt_ < clip->lengthSeconds();
}

void AudioSource::setVolume(float v) {
    // std::clamp would let NaN through, so it becomes silence first.
    volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    audio_detail::SetChannelVolume(channel_, this, volume_);
}

void AudioSource::PlayClipAtPoint(const AudioClipRef& clip, Vec3 position, float volume) {
    if (!clip) return;
    audio_detail::CountOneShot(clip->name);
    // x = 1.8 gives 0.5 * 0.35 = 0.175; beyond 3.6 the pan stays at 0.35.
    const float pan = std::clamp(position.x / kPanHalfWidth, -1.0f, 1.0f) * kMaxPan;
    const float v = std::isnan(volume) ? 0.0f : volume;
    audio_detail::StartChannel(clip, false, v, pan, nullptr);
}

int AudioSource::OneShotCount(const std::string& clipName) {
    return audio_detail::OneShots(clipName);
}

}  // namespace sv
