#pragma once
// A small music sequencer: tracks of notes on a grid of steps, each track played by one
// instrument (a waveform and an envelope). A song renders once, at load, to a clip that is
// exactly one loop long; tails of notes that ring past the end are folded onto the start, so
// the clip loops seamlessly.

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/synth.h"

namespace sv {

struct Instrument {
    Waveform wave = Waveform::Square;
    float duty = 0.5f;
    // Envelope in seconds: rise over `attack`, fall toward `sustainLevel` with time constant
    // `decay` while the note is held, then to silence over `release`.
    float attack = 0.005f, decay = 0.1f, sustainLevel = 0.6f, release = 0.08f;
    float volume = 0.3f;
    float pitchSlide = 0.0f;  // octaves per second from the note's start (drums drop)
    float vibratoDepth = 0.0f, vibratoRate = 0.0f;
    float lowPass = 0.0f;   // Hz; 0: off
    float highPass = 0.0f;  // Hz; 0: off
};

struct Note {
    int pitch = 60;  // MIDI note number: 60 is middle C, 69 is A 440 Hz
    int step = 0;    // start, in steps from the start of the loop
    int length = 1;  // steps held
    float velocity = 1.0f;
};

struct Track {
    Instrument instrument;
    std::vector<Note> notes;
};

struct Song {
    std::string name;
    float tempo = 120.0f;  // beats per minute
    int stepsPerBeat = 4;
    int beatsPerBar = 4;
    int bars = 8;
    float peak = 0.7f;  // the rendered loop is scaled to peak here
    std::vector<Track> tracks;

    int steps() const { return bars * beatsPerBar * stepsPerBeat; }
    double samplesPerStep() const { return kAudioSampleRate * 60.0 / tempo / stepsPerBeat; }
    size_t loopSamples() const;
};

float NoteFrequency(int pitch);
// The whole loop; an empty clip for a song without steps or tempo.
AudioClipRef RenderSong(const Song& song);

}  // namespace sv
