/*
 * Turns a song's note grid into one loop of float samples and hands that to MakeClip. RenderSong
 * sizes the buffer from loopSamples and calls RenderNote for each note in track order. RenderNote
 * runs an oscillator through optional filters and an envelope, adding into the shared buffer so
 * that overlapping notes sum.
 */
#include "platform/audio/music.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/oscillator.h"

namespace sv {
namespace {

using audio_detail::Filters;
using audio_detail::kTwoPi;
using audio_detail::Oscillator;

// Floor in seconds for attack and release: both are divisors in the envelope, so zero must not
// reach them.
constexpr float kMinRamp = 0.002f;

// A held note's level: attack, then an exponential fall toward the sustain level.
float HeldLevel(const Instrument& in, float attack, float t) {
    if (t < attack) return t / attack;
    const float d = std::max(in.decay, 1e-4f);
    // With a sustain level of 0.6, one decay time after the attack the level is 0.6 + 0.4 * 0.37,
    // about 0.75.
    return in.sustainLevel + (1.0f - in.sustainLevel) * std::exp(-(t - attack) / d);
}

// Adds one note into the loop, wrapping past the end back onto the start.
void RenderNote(const Instrument& in, const Note& note, double samplesPerStep,
                std::vector<float>& loop, uint32_t seed) {
    const size_t n = loop.size();
    const float dt = 1.0f / kAudioSampleRate;
    const float attack = std::max(in.attack, kMinRamp), release = std::max(in.release, kMinRamp);
    const size_t start = static_cast<size_t>(std::llround(note.step * samplesPerStep)) % n;
    const float gate = static_cast<float>(std::max(note.length, 0) * samplesPerStep) * dt;
    // The release falls from the level actually reached, so a note let go during its attack does
    // not jump. A length of zero or less gives a gate and level of 0: silence.
    const float gateLevel = HeldLevel(in, attack, gate);
    const size_t count = static_cast<size_t>((gate + release) * kAudioSampleRate);
    const float base = NoteFrequency(note.pitch);
    const float gain = in.volume * note.velocity;
    const float lpA = in.lowPass > 0 ? Filters::Coefficient(in.lowPass, kAudioSampleRate) : 0.0f;
    const float hpA = in.highPass > 0 ? Filters::Coefficient(in.highPass, kAudioSampleRate) : 0.0f;

    Oscillator osc(in.wave, seed);
    Filters filters;
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) * dt;
        float freq = base;
        if (in.pitchSlide != 0) freq *= std::exp2(in.pitchSlide * t);
        if (in.vibratoDepth != 0)
            freq *= 1.0f + in.vibratoDepth * std::sin(kTwoPi * in.vibratoRate * t);
        const float step = std::clamp(freq, 1.0f, 20000.0f) * dt;

        float v = osc.Next(step, in.duty);
        if (lpA > 0) v = filters.LowPass(v, lpA);
        if (hpA > 0) v = filters.HighPass(v, hpA);
        const float level =
            t < gate ? HeldLevel(in, attack, t) : gateLevel * (1.0f - (t - gate) / release);
        loop[(start + i) % n] += v * std::max(level, 0.0f) * gain;
    }
}

}  // namespace

size_t Song::loopSamples() const {
    if (tempo <= 0 || steps() <= 0 || stepsPerBeat <= 0) return 0;
    // Rounded once for the whole loop, so fractions of a step do not add up. The defaults give 128
    // steps of 0.125 s, 16 seconds.
    return static_cast<size_t>(std::llround(steps() * samplesPerStep()));
}

float NoteFrequency(int pitch) {
    // Twelve semitones double the frequency: pitch 81 gives 880 Hz.
    return 440.0f * std::exp2((pitch - 69) / 12.0f);
}

AudioClipRef RenderSong(const Song& song) {
    std::vector<float> loop(song.loopSamples(), 0.0f);
    if (!loop.empty()) {
        // Restarts at the same value for each render; inserting a note shifts the seeds of those
        // after it.
        uint32_t seed = 0x9e3779b9u;
        for (const Track& track : song.tracks) {
            for (const Note& note : track.notes) {
                seed = seed * 1664525u + 1013904223u;  // each drum hit its own, fixed noise
                RenderNote(track.instrument, note, song.samplesPerStep(), loop, seed);
            }
        }
    }
    return MakeClip(song.name, loop, song.peak);
}

}  // namespace sv
