/*
 * Renders a sound in two stages: layers become floating samples, then their sum becomes a 16-bit
 * clip. Each layer gets a fresh oscillator and fresh filters, so no state passes between renders.
 * Levels are left unbounded while layers are summed; MakeClip alone scales and clamps them, and it
 * also takes a mix made elsewhere.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/audio/oscillator.h"

namespace sv {
namespace {

using audio_detail::Filters;
using audio_detail::kTwoPi;
using audio_detail::Oscillator;

constexpr float kMinRamp = 0.002f;  // seconds; shorter ramps click
constexpr float kMaxFrequency = 20000.0f;

// Takes t through the stages, subtracting each one's length as it passes. With sustain 0.1 and
// punch 0.5 the hold starts at 1.5, is 1.25 at 0.05 s and nears 1 at its end. A zero sustain fails
// its test, so it is never divided by; attack and decay must come in above zero.
float Envelope(float attack, float sustain, float punch, float decay, float t) {
    if (t < attack) return t / attack;
    t -= attack;
    if (t < sustain) return 1.0f + punch * (1.0f - t / sustain);
    t -= sustain;
    if (t < decay) return 1.0f - t / decay;
    return 0.0f;
}

}  // namespace

float SynthLength(const SynthParams& p) {
    return std::max(0.0f, p.delay) + std::max(p.attack, kMinRamp) + std::max(0.0f, p.sustain) +
           std::max(p.decay, kMinRamp);
}

std::vector<float> SynthesizeSamples(const SynthParams& p) {
    const float attack = std::max(p.attack, kMinRamp), decay = std::max(p.decay, kMinRamp);
    const float sustain = std::max(0.0f, p.sustain);
    const size_t offset = static_cast<size_t>(std::max(0.0f, p.delay) * kAudioSampleRate);
    const size_t length = static_cast<size_t>(SynthLength(p) * kAudioSampleRate);
    std::vector<float> out(length, 0.0f);

    const float dt = 1.0f / kAudioSampleRate;
    const float baseOctave = std::log2(std::max(p.frequency, 1.0f));
    const float floorFreq = std::max(p.minFrequency, 1.0f);
    Oscillator osc(p.wave, p.seed);
    Filters filters;
    const float hpA = p.highPass > 0 ? Filters::Coefficient(p.highPass, kAudioSampleRate) : 0.0f;

    // Samples before offset keep the zero they were created with, and t counts from the end of the
    // delay.
    for (size_t i = offset; i < length; ++i) {
        const float t = static_cast<float>(i - offset) * dt;
        // The slide works on the exponent, so it is even in octaves: 440 Hz with a slide of -1
        // reaches 220 Hz after one second.
        float freq = std::exp2(baseOctave + p.slide * t + 0.5f * p.deltaSlide * t * t);
        freq = std::clamp(freq, floorFreq, kMaxFrequency);
        if (p.arpeggioTime > 0 && t >= p.arpeggioTime) freq *= p.arpeggioRatio;
        if (p.vibratoDepth != 0)
            freq *= 1.0f + p.vibratoDepth * std::sin(kTwoPi * p.vibratoRate * t);
        // The arpeggio and vibrato come after the floor and may pass below it. This second clamp
        // keeps the oscillator's step above zero and under half a period (20000 / 44100 is about
        // 0.45).
        freq = std::clamp(freq, 1.0f, kMaxFrequency);

        const float duty = std::clamp(p.duty + p.dutySweep * t, 0.05f, 0.95f);
        float v = osc.Next(freq * dt, duty);
        if (p.lowPass > 0) {
            // The cutoff moves with t, so its coefficient is worked out per sample, unlike the
            // fixed high-pass one.
            const float cutoff = p.lowPass * std::exp2(p.lowPassSweep * t);
            v = filters.LowPass(v, Filters::Coefficient(cutoff, kAudioSampleRate));
        }
        if (hpA > 0) v = filters.HighPass(v, hpA);
        out[i] = v * Envelope(attack, sustain, p.punch, decay, t) * p.volume;
    }
    return out;
}

AudioClipRef Synthesize(std::string name, std::span<const SynthParams> layers) {
    std::vector<float> mix;
    for (const SynthParams& layer : layers) {
        const std::vector<float> s = SynthesizeSamples(layer);
        // The mix grows to the longest layer; shorter ones add nothing past their end. With no
        // layers the clip is empty.
        if (s.size() > mix.size()) mix.resize(s.size(), 0.0f);
        for (size_t i = 0; i < s.size(); ++i)
            mix[i] += s[i];
    }
    return MakeClip(std::move(name), mix);
}

AudioClipRef Synthesize(std::string name, const SynthParams& p) {
    return Synthesize(std::move(name), std::span<const SynthParams>(&p, 1));
}

AudioClipRef MakeClip(std::string name, std::span<const float> mix, float normalizeTo) {
    float peak = 0.0f;
    for (float v : mix)
        peak = std::max(peak, std::fabs(v));
    float gain = 1.0f;
    // A peak of 1.78 gives a gain of 0.5; with normalizeTo 0.5, a peak of 0.25 gives 2. Silence
    // keeps a gain of 1, which avoids dividing by zero.
    if (normalizeTo > 0 && peak > 0)
        gain = std::min(normalizeTo, kMaxClipPeak) / peak;
    else if (peak > kMaxClipPeak)
        gain = kMaxClipPeak / peak;

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = kAudioSampleRate;
    clip->samples.resize(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        // The clamp catches rounding in the gain, so the largest magnitude is 29163 and fits 16
        // bits.
        const float s = std::clamp(mix[i] * gain, -kMaxClipPeak, kMaxClipPeak) * 32767.0f;
        clip->samples[i] = static_cast<int16_t>(std::lround(s));
    }
    return clip;
}

}  // namespace sv
