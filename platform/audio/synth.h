#pragma once
// A small sound-effect synthesiser in the manner of the classic 8-bit effect generators: one
// oscillator with a pitch slide, vibrato and one arpeggio step, shaped by an attack / sustain /
// decay envelope with a punch and by one-pole filters. Renders are deterministic (the noise has
// its own seed) and a clip's peak is always kept below full scale.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace sv {

inline constexpr int kAudioSampleRate = 44100;
// The loudest a rendered clip may peak (-1 dBFS); a louder mix is scaled down to this.
inline constexpr float kMaxClipPeak = 0.89f;

enum class Waveform { Square, Saw, Sine, Triangle, Noise };

struct SynthParams {
    Waveform wave = Waveform::Square;
    float duty = 0.5f;       // square: fraction of the period spent high, 0.05–0.95
    float dutySweep = 0.0f;  // change of duty per second
    // Envelope in seconds: rise over `attack`, hold over `sustain` (starting at 1 + punch and
    // easing back to 1), fall to silence over `decay`. Ramps shorter than a few milliseconds
    // are lengthened so a clip never starts or ends on a click.
    float attack = 0.0f, sustain = 0.1f, punch = 0.0f, decay = 0.2f;
    float frequency = 440.0f;    // Hz at the start; for noise, the rate the noise changes / 16
    float slide = 0.0f;          // octaves per second
    float deltaSlide = 0.0f;     // change of the slide, octaves per second per second
    float minFrequency = 20.0f;  // a falling slide holds here
    float vibratoDepth = 0.0f;   // fraction of the frequency
    float vibratoRate = 0.0f;    // Hz
    float arpeggioTime = 0.0f;   // seconds after the start at which the pitch jumps; 0: never
    float arpeggioRatio = 1.0f;
    float lowPass = 0.0f;       // cutoff in Hz; 0: off
    float lowPassSweep = 0.0f;  // octaves per second
    float highPass = 0.0f;      // cutoff in Hz; 0: off
    float delay = 0.0f;         // seconds of silence first, for layering a sequence of sounds
    float volume = 0.5f;        // master gain
    uint32_t seed = 1;          // noise
};

// Seconds the layer lasts, its delay included.
float SynthLength(const SynthParams& p);
// The layer as floating samples at kAudioSampleRate, nominally within ±volume.
std::vector<float> SynthesizeSamples(const SynthParams& p);
// Sums the layers and makes a 16-bit clip.
AudioClipRef Synthesize(std::string name, std::span<const SynthParams> layers);
AudioClipRef Synthesize(std::string name, const SynthParams& p);
// Quantises a mix to 16 bits, first scaling it down to kMaxClipPeak if it peaks above that;
// with `normalizeTo` > 0 it is scaled to peak exactly there instead (capped at kMaxClipPeak).
AudioClipRef MakeClip(std::string name, std::span<const float> mix, float normalizeTo = 0.0f);

}  // namespace sv
