#pragma once
// Audio sources and one-shot sounds. Clips are PCM made at load (synthesised effects and the
// rendered music loop). A headless run keeps every source's state but opens no device: a
// non-looping source then reads as playing for the clip's length of unscaled time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sv {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // mono; empty for a clip streamed from its file
    // A clip streamed from its file (a song: megabytes): its samples stay there and the mixer
    // reads them as it plays: `frames` 16-bit mono samples from byte `offset` of a WAV file, or
    // an Ogg Vorbis file of `frames` samples a channel, which the mixer's music player decodes.
    enum class Encoding { Pcm16, Vorbis };
    struct Stream {
        std::string path;
        int64_t offset = 0;
        size_t frames = 0;
        Encoding encoding = Encoding::Pcm16;
    };
    std::optional<Stream> stream;

    size_t frames() const { return stream ? stream->frames : samples.size(); }
    float lengthSeconds() const {
        return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f;
    }
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioSource final : public Component {
  public:
    AudioSource() = default;
    explicit AudioSource(AudioClipRef c) : clip(std::move(c)) {}
    ~AudioSource() override;

    AudioClipRef clip;
    bool loop = false;
    bool playOnAwake = false;

    // Plays the clip from its start.
    void Play();
    void Stop();
    bool isPlaying() const;
    float volume() const { return volume_; }
    void setVolume(float v);
    // How many times Play has been called (for tests and the state snapshot).
    int playCount() const { return playCount_; }

    // Plays `clip` once at a world position; fire and forget.
    static void PlayClipAtPoint(const AudioClipRef& clip, Vec3 position, float volume = 1.0f);
    // One-shot plays since the start of the run, by clip name (tests).
    static int OneShotCount(const std::string& clipName);

  private:
    void Awake() override;
    void OnDisable() override;
    float volume_ = 1.0f;
    int playCount_ = 0;
    int channel_ = -1;
    double startedAt_ = -1;  // on the audio clock; < 0 while stopped
};

// The sound device and the mixer behind every source. Main thread only.
class Audio {
  public:
    // Opens the device (44100 Hz, 16-bit), and starts the loops that sources asked for before
    // it (a window opens it once its first frame is on screen). Does nothing in a headless
    // run; without a device it logs one warning and the game carries on silently. Returns
    // whether a device is open.
    static bool Open();
    // Starts, in the background, what Open will need (the mixer library, loaded on a thread of
    // its own), so that work done in the meantime, such as opening a window, hides its cost.
    // Does nothing in a headless run.
    static void Prepare();
    static void Close();
    static bool isOpen();
    // Pauses every channel where it is (the app in the background) and resumes it there.
    static void PauseAll(bool paused);
    static bool isPaused();
    // Silences every sound without stopping it (a full-screen advert is on screen), and brings
    // it back. A headless run, or one without a device, keeps the flag only.
    static void SetMuted(bool muted);
    static bool isMuted();
    // Samples of the mix that reached full scale before the master bus's limiter since the
    // device opened (the mixer clamps them there, so they are clipped): none in a mix with
    // headroom enough.
    static long clippedSamples();
    // Stops every sound, unmutes and forgets the one-shot counts (a runtime reset hook).
    static void Reset();
};

}  // namespace sv
