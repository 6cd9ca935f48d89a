#pragma once
// Internal to platform/audio: the oscillator and filters that the synthesiser and the
// sequencer share.

#include <cmath>
#include <cstdint>

#include "platform/audio/synth.h"

namespace sv::audio_detail {

inline constexpr float kTwoPi = 6.28318530717958647692f;

// Smooths the jump of a square or saw at its edges (a polynomial band-limited step), so high
// notes do not alias into a buzz.
inline float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

class Oscillator {
  public:
    Oscillator(Waveform wave, uint32_t seed) : wave_(wave), noise_(seed ? seed : 1u) {
        noiseValue_ = NextNoise();
    }

    // One sample; `step` is the frequency over the sample rate. Noise changes 16 times a period.
    float Next(float step, float duty) {
        float v = 0.0f;
        switch (wave_) {
            case Waveform::Square:
                // Centred on zero whatever the duty: a pulse high for `duty` of its period
                // averages 2 × duty − 1, an offset that wastes the mix's headroom and thumps
                // where the sound starts and stops.
                v = (phase_ < duty ? 1.0f : -1.0f) + PolyBlep(phase_, step) -
                    PolyBlep(std::fmod(phase_ + 1.0f - duty, 1.0f), step) - (2.0f * duty - 1.0f);
                break;
            case Waveform::Saw:
                v = 2.0f * phase_ - 1.0f - PolyBlep(phase_, step);
                break;
            case Waveform::Sine:
                v = std::sin(kTwoPi * phase_);
                break;
            case Waveform::Triangle:
                v = 4.0f * std::fabs(phase_ - 0.5f) - 1.0f;
                break;
            case Waveform::Noise:
                v = noiseValue_;
                break;
        }
        const float before = std::floor(phase_ * 16.0f);
        phase_ += step;
        if (phase_ >= 1.0f) phase_ -= std::floor(phase_);
        if (wave_ == Waveform::Noise && std::floor(phase_ * 16.0f) != before)
            noiseValue_ = NextNoise();
        return v;
    }

  private:
    float NextNoise() {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        return static_cast<float>(noise_) / 2147483648.0f - 1.0f;
    }
    Waveform wave_;
    uint32_t noise_;
    float phase_ = 0.0f, noiseValue_ = 0.0f;
};

// A two-pole low-pass (two one-pole stages) and a one-pole high-pass.
struct Filters {
    float lp1 = 0, lp2 = 0, hp = 0;
    static float Coefficient(float cutoff, float sampleRate) {
        const float c = cutoff < 0.45f * sampleRate ? cutoff : 0.45f * sampleRate;
        return 1.0f - std::exp(-kTwoPi * c / sampleRate);
    }
    float LowPass(float v, float a) {
        lp1 += a * (v - lp1);
        lp2 += a * (lp1 - lp2);
        return lp2;
    }
    float HighPass(float v, float a) {
        hp += a * (v - hp);
        return v - hp;
    }
};

}  // namespace sv::audio_detail
