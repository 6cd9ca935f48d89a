/*
 * Supplies the game's sound clips by name, taking each from a baked file when one reads and
 * otherwise making it from code. An effect is a list of synth layers mixed by one Synthesize()
 * call; a song is a set of tracks laid on a grid of 16 steps a bar, with its melody parsed from
 * text. Both kinds go through Cached(), which tries the Ogg file, then the WAV, then the builder.
 * Effects stay in function-local statics, while songs pass through a locked store that may let
 * them go. The baked folder is shared state, so it has to be set before the first clip is asked
 * for.
 */
#include "content/sounds/sounds.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/art/baked_folder.h"
#include "platform/audio/music.h"
#include "platform/audio/sound_file.h"
#include "platform/audio/synth.h"
#include "platform/core/log.h"

namespace sv::sounds {
namespace {

// --- effects -------------------------------------------------------------------------------

SynthParams Layer(Waveform wave, float frequency, float sustain, float decay, float volume) {
    // Fields not named here keep the defaults of SynthParams; callers change them on the returned
    // copy.
    SynthParams p;
    p.wave = wave;
    p.frequency = frequency;
    p.sustain = sustain;
    p.decay = decay;
    p.volume = volume;
    return p;
}

// A noise burst with a low thump under it; `size` stretches it from a pop to a blast.
std::vector<SynthParams> Blast(float size, float delay, float volume, uint32_t seed) {
    // Times grow with `size` while slides shrink by it, so a bigger blast falls through the same
    // range more slowly: decay times slide is 0.35 * -1.2 = -0.42 at size 1, and 0.7 * -0.6 =
    // -0.42 at size 2. `size` must not be zero, as it divides.
    SynthParams crackle = Layer(Waveform::Noise, 110.0f, 0.05f * size, 0.35f * size, volume);
    crackle.punch = 0.8f;
    crackle.slide = -1.2f / size;
    crackle.lowPass = 4200.0f;
    crackle.lowPassSweep = -2.0f / size;
    crackle.delay = delay;
    crackle.seed = seed;
    SynthParams rumble = Layer(Waveform::Noise, 28.0f, 0.08f * size, 0.5f * size, volume * 0.8f);
    rumble.lowPass = 700.0f;
    rumble.delay = delay;
    // Derived so that the two noise layers never share a seed: 11 for the crackle gives 80 here.
    rumble.seed = seed * 7 + 3;
    // The sustain is left unscaled, so the thump's onset stays as short in a large blast as in a
    // small one; its decay alone grows.
    SynthParams thump = Layer(Waveform::Sine, 140.0f, 0.02f, 0.22f * size, volume * 0.9f);
    thump.slide = -3.5f;
    thump.punch = 0.5f;
    thump.delay = delay;
    return {crackle, rumble, thump};
}

// `a` is taken by value, so the caller's list is untouched until the result is assigned back; the
// order of layers is a's, then b's.
std::vector<SynthParams> Concat(std::vector<SynthParams> a, const std::vector<SynthParams>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

AudioClipRef BuildClick() {
    // The square and the sine sit about an octave apart (1250 and 620), and neither sets a delay,
    // so they are heard as one click.
    SynthParams tick = Layer(Waveform::Square, 1250.0f, 0.012f, 0.045f, 0.22f);
    tick.duty = 0.3f;
    tick.slide = -2.5f;
    tick.lowPass = 7000.0f;
    SynthParams body = Layer(Waveform::Sine, 620.0f, 0.01f, 0.05f, 0.18f);
    body.slide = -1.5f;
    const SynthParams layers[] = {tick, body};
    return Synthesize("Click", layers);
}

AudioClipRef BuildEnemyExplosion() {
    return Synthesize("EnemyExplosion", Blast(1.0f, 0, 0.42f, 11));
}

AudioClipRef BuildBulletHit() {
    // Without sustain the spark starts to fade at once, leaving the short ping to carry the pitch.
    SynthParams spark = Layer(Waveform::Noise, 500.0f, 0.0f, 0.07f, 0.3f);
    spark.highPass = 1200.0f;
    spark.seed = 5;
    SynthParams ping = Layer(Waveform::Square, 900.0f, 0.01f, 0.06f, 0.16f);
    ping.duty = 0.25f;
    ping.slide = -5.0f;
    ping.lowPass = 5000.0f;
    const SynthParams layers[] = {spark, ping};
    return Synthesize("BulletHit", layers);
}

AudioClipRef BuildPlayerDeath() {
    std::vector<SynthParams> layers = Blast(2.2f, 0, 0.5f, 23);
    // The ship's engine winding down under the blast.
    SynthParams whine = Layer(Waveform::Saw, 520.0f, 0.3f, 1.0f, 0.22f);
    // The whine lasts 0.3 + 1.0 = 1.3, close to the blast's rumble at size 2.2 (0.176 + 1.1 =
    // 1.276), so the two die away together.
    whine.slide = -1.6f;
    whine.vibratoDepth = 0.06f;
    whine.vibratoRate = 9.0f;
    whine.lowPass = 3000.0f;
    whine.lowPassSweep = -1.0f;
    layers.push_back(whine);
    return Synthesize("PlayerDeath", layers);
}

AudioClipRef BuildHurtWarning() {
    // Two short falling blips, a fifth apart: a warning that reads over the battle's noise.
    SynthParams high = Layer(Waveform::Square, 880.0f, 0.04f, 0.06f, 0.2f);
    high.duty = 0.4f;
    high.slide = -0.6f;
    high.lowPass = 4000.0f;
    // Copied after `high` has its duty, slide and filter, so both blips share one timbre; a later
    // change to `high` would not reach this one. The delay of 0.11 lets the first blip (0.04 +
    // 0.06 = 0.10) finish before the second starts.
    SynthParams low = high;
    low.frequency = 587.0f;
    low.delay = 0.11f;
    const SynthParams layers[] = {high, low};
    return Synthesize("HurtWarning", layers);
}

AudioClipRef BuildBossHit() {
    // A hard metallic clank: a low square that drops a fourth, over a hiss.
    SynthParams clank = Layer(Waveform::Square, 240.0f, 0.03f, 0.14f, 0.26f);
    clank.duty = 0.35f;
    clank.punch = 0.6f;
    // The drop comes just after the 0.03 sustain ends: 240 * 0.75 = 180, so the strike itself
    // keeps the higher pitch.
    clank.arpeggioTime = 0.035f;
    clank.arpeggioRatio = 0.75f;
    clank.lowPass = 3500.0f;
    SynthParams hiss = Layer(Waveform::Noise, 700.0f, 0.0f, 0.06f, 0.22f);
    hiss.highPass = 2500.0f;
    hiss.seed = 31;
    const SynthParams layers[] = {clank, hiss};
    return Synthesize("BossHit", layers);
}

AudioClipRef BuildBossDeath() {
    // Three blasts rolling into one another, over a long low rumble.
    std::vector<SynthParams> layers = Blast(1.4f, 0.0f, 0.42f, 41);
    // Each blast starts before the last has faded: the first one's crackle lasts 0.07 + 0.49 =
    // 0.56, past the starts at 0.28 and 0.55. The seeds differ so the three do not repeat the same
    // noise.
    layers = Concat(layers, Blast(1.1f, 0.28f, 0.36f, 43));
    layers = Concat(layers, Blast(2.0f, 0.55f, 0.46f, 47));
    // Runs for 0.5 + 1.4 = 1.9, outlasting the third blast's rumble, which ends at 0.55 + 0.16 +
    // 1.0 = 1.71.
    SynthParams rumble = Layer(Waveform::Sine, 62.0f, 0.5f, 1.4f, 0.3f);
    rumble.slide = -0.4f;
    rumble.vibratoDepth = 0.08f;
    rumble.vibratoRate = 7.0f;
    layers.push_back(rumble);
    return Synthesize("BossDeath", layers);
}

AudioClipRef BuildPickupHealth() {
    // A bright rising major arpeggio: C6 E6 G6 C7.
    std::vector<SynthParams> layers;
    const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
    for (int i = 0; i < 4; ++i) {
        // Notes start 0.055 apart but last 0.125, so they overlap into a run; the final one gets a
        // longer decay to ring out.
        SynthParams blip = Layer(Waveform::Square, notes[i], 0.035f, i == 3 ? 0.25f : 0.09f, 0.17f);
        blip.duty = 0.5f;
        blip.delay = 0.055f * i;
        blip.lowPass = 6000.0f;
        layers.push_back(blip);
        // A quiet sine an octave above each note, started with it by copying its delay.
        SynthParams shine = Layer(Waveform::Sine, notes[i] * 2.0f, 0.02f, 0.12f, 0.06f);
        shine.delay = blip.delay;
        layers.push_back(shine);
    }
    return Synthesize("PickupHealth", layers);
}

AudioClipRef BuildPickupBigShot() {
    // A charging power-up: a warbling sweep upward that snaps up an octave at the top.
    SynthParams sweep = Layer(Waveform::Square, 260.0f, 0.28f, 0.18f, 0.2f);
    sweep.duty = 0.25f;
    sweep.dutySweep = 0.6f;
    sweep.slide = 3.2f;
    sweep.vibratoDepth = 0.09f;
    sweep.vibratoRate = 22.0f;
    // The octave jump at 0.22 falls inside the 0.28 sustain, so it is heard before the fade
    // begins.
    sweep.arpeggioTime = 0.22f;
    sweep.arpeggioRatio = 2.0f;
    sweep.lowPass = 7000.0f;
    // Same sustain, decay and slide as the sweep, so it tracks one octave below; it has no
    // arpeggio, and after the jump it is two octaves below.
    SynthParams sub = Layer(Waveform::Triangle, 130.0f, 0.28f, 0.18f, 0.18f);
    sub.slide = 3.2f;
    const SynthParams layers[] = {sweep, sub};
    return Synthesize("PickupBigShot", layers);
}

// --- music ---------------------------------------------------------------------------------

// MIDI number of a note name such as "A4", "C#5" or "Bb3".
int Pitch(std::string_view name) {
    // Indexed by letter from 'A'. A and B carry the largest values because octave numbers change
    // at C, not at A.
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        throw std::logic_error("bad note " + std::string(name));
    int pitch = kSemitone[name[0] - 'A'];
    size_t i = 1;
    // Lower-case 'b' is the flat sign; the note B is upper case, so the two cannot be confused.
    // The size check above makes name[1] readable.
    if (name[i] == '#')
        ++pitch, ++i;
    else if (name[i] == 'b')
        --pitch, ++i;
    // Exactly one octave digit must remain. The length is tested first, so "C#" throws without
    // reading past its end.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9')
        throw std::logic_error("bad note " + std::string(name));
    // C4 is 0 + 12 * 5 = 60, A4 is 9 + 60 = 69 and Bb3 is 11 - 1 + 48 = 58.
    return pitch + 12 * (name[i] - '0' + 1);
}

// A line of steps, one token per step: a note name starts a note, "." holds the one before,
// "-" is a rest and "|" (no step) marks a bar for the reader. Returns the step after the line.
int AddLine(Track& track, std::string_view line, int firstStep, float velocity = 1.0f) {
    // For example, "A4 . C5 ." from step 0 adds pitch 69 at step 0 and pitch 72 at step 2, both of
    // length 2, and returns 4.
    int step = firstStep;
    // An index rather than a pointer, since push_back may move the notes. SIZE_MAX means no note
    // is open, at the start and after a rest; a "." then passes a silent step.
    size_t open = SIZE_MAX;  // index of the note a "." extends
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ')
            ++j;
        const std::string_view token = line.substr(i, j - i);
        i = j;
        // Trailing spaces give an empty token. Neither it nor a bar mark may reach the step count
        // below.
        if (token.empty() || token == "|") continue;
        if (token == ".") {
            if (open != SIZE_MAX) ++track.notes[open].length;
        } else if (token == "-") {
            open = SIZE_MAX;
        } else {
            // Taken before the push, when the size equals the index the new note will get.
            open = track.notes.size();
            track.notes.push_back({Pitch(token), step, 1, velocity});
        }
        ++step;
    }
    return step;
}

// A melody must fill its song exactly, or the loop would drift against the other tracks.
void ExpectLength(const Song& song, int lineEnd) {
    // This runs when a song is made, not when it is read from a baked file, so an edited melody
    // has to be tried without one to be checked.
    if (lineEnd != song.steps())
        throw std::logic_error(song.name + ": melody has " + std::to_string(lineEnd) +
                               " steps, the loop " + std::to_string(song.steps()));
}

// Chord roots per bar as MIDI numbers, and the chord's third and fifth above each root.
struct Chord {
    // The third and fifth are semitone offsets, not pitches: {45, 3, 7} sounds 45, 48 and 52, an A
    // minor chord. A third of 4 makes it major.
    int root, third, fifth;
};

Track Bass(const std::vector<Chord>& bars, Instrument in, bool pumping) {
    Track t{in, {}};
    for (size_t b = 0; b < bars.size(); ++b) {
        const int base = static_cast<int>(b) * 16;
        if (pumping) {
            // Driving eighths that jump the octave on the off-beats.
            for (int e = 0; e < 8; ++e)
                t.notes.push_back(
                    {bars[b].root + (e % 2 ? 12 : 0), base + e * 2, 1, e % 2 ? 0.8f : 1.0f});
        } else {
            // The calmer pattern: root on steps 0 to 5, fifth on 8 to 10, octave on 12 to 14, with
            // short gaps between. The fifth is a fixed 7 semitones, which matches the chords of
            // both songs.
            t.notes.push_back({bars[b].root, base, 6, 1.0f});
            t.notes.push_back({bars[b].root + 7, base + 8, 3, 0.8f});
            t.notes.push_back({bars[b].root + 12, base + 12, 3, 0.7f});
        }
    }
    return t;
}

Track Arpeggio(const std::vector<Chord>& bars, Instrument in, int stride, int octave,
               float velocityA, float velocityB) {
    Track t{in, {}};
    // Stride 1 plays this pattern twice a bar and stride 2 once. With root 45, a minor third and
    // octave 2, a pass gives 69, 72, 76, 81, 76, 72, 69, 72.
    const int pattern[] = {0, 1, 2, 3, 2, 1, 0, 1};  // root, third, fifth, octave, back down
    for (size_t b = 0; b < bars.size(); ++b) {
        const Chord& c = bars[b];
        const int tones[] = {c.root, c.root + c.third, c.root + c.fifth, c.root + 12};
        // The first half of the bars plays at velocityA and the rest at velocityB, so the part can
        // build up once per loop.
        const float v = b < bars.size() / 2 ? velocityA : velocityB;
        for (int s = 0, k = 0; s < 16; s += stride, ++k)
            t.notes.push_back(
                {tones[pattern[k % 8]] + 12 * octave, static_cast<int>(b) * 16 + s, stride, v});
    }
    return t;
}

Instrument Drum(Waveform wave, float volume, float decay, float pitchSlide, float highPass) {
    Instrument in;
    in.wave = wave;
    in.attack = 0.001f;
    in.decay = decay;
    // With no sustain level a hit dies away by its decay, whatever the length of its note.
    in.sustainLevel = 0.0f;
    in.release = 0.03f;
    in.volume = volume;
    in.pitchSlide = pitchSlide;
    in.highPass = highPass;
    return in;
}

Song BuildGameSong() {
    Song song;
    song.name = "GameMusic";
    // 16 bars of 4 beats at 140 a minute: 64 * 60 / 140 = 27.4 s. A step is a quarter of a beat.
    song.tempo = 140.0f;  // 16 bars: about 27 s
    song.bars = 16;
    song.peak = 0.72f;

    const Chord am{45, 3, 7}, f{41, 4, 7}, c{48, 4, 7}, g{43, 4, 7};
    const std::vector<Chord> bars = {am, f, c, g, am, f, c, g, am, f, c, g, am, f, c, g};

    Instrument lead;
    lead.wave = Waveform::Square;
    lead.duty = 0.5f;
    lead.attack = 0.004f;
    lead.decay = 0.18f;
    lead.sustainLevel = 0.55f;
    lead.release = 0.07f;
    lead.volume = 0.24f;
    lead.vibratoDepth = 0.006f;
    lead.vibratoRate = 5.5f;
    lead.lowPass = 5000.0f;
    Track melody{lead, {}};
    // The compiler joins these strings into one line, so each but the last ends in a space;
    // without it "|" would run into the next note and Pitch() would throw.
    const int end =
        AddLine(melody,
                "A4 . C5 . E5 . . . D5 . C5 . D5 . E5 . | F5 . . . E5 . C5 . A4 . . . C5 . . . | "
                "G4 . C5 . E5 . . . G5 . E5 . D5 . C5 . | D5 . . . B4 . . . G4 . A4 . B4 . D5 . | "
                "E5 . A5 . . . G5 . E5 . . . C5 . D5 . | F5 . . . A5 . . . G5 . F5 . E5 . C5 . | "
                "E5 . . . G5 . E5 . C5 . E5 . G5 . C6 . | B5 . . . . . . . G5 . A5 . B5 . D6 . | "
                "A5 . . . E5 . A5 . C6 . B5 . A5 . G5 . | A5 . . . F5 . . . C5 . F5 . A5 . C6 . | "
                "G5 . . . E5 . G5 . C6 . . . B5 . C6 . | D6 . . . B5 . . . G5 . . . D5 . G5 . | "
                "E6 . . . D6 . C6 . B5 . C6 . A5 . . . | F5 . A5 . C6 . . . A5 . C6 . F6 . E6 . | "
                "E6 . D6 . C6 . G5 . E5 . G5 . C6 . . . | B5 . . . D6 . . . G5 . . . B4 . D5 .",
                0);
    ExpectLength(song, end);

    Instrument bassIn;
    bassIn.wave = Waveform::Square;
    bassIn.duty = 0.25f;
    bassIn.attack = 0.003f;
    bassIn.decay = 0.09f;
    bassIn.sustainLevel = 0.5f;
    bassIn.release = 0.04f;
    bassIn.volume = 0.26f;
    bassIn.lowPass = 1400.0f;

    Instrument arpIn;
    arpIn.wave = Waveform::Square;
    arpIn.duty = 0.125f;
    arpIn.attack = 0.002f;
    arpIn.decay = 0.05f;
    arpIn.sustainLevel = 0.2f;
    arpIn.release = 0.03f;
    arpIn.volume = 0.09f;
    arpIn.lowPass = 4500.0f;

    Track kick{Drum(Waveform::Sine, 0.55f, 0.11f, -4.5f, 0), {}};
    Track snare{Drum(Waveform::Noise, 0.22f, 0.09f, 0, 900.0f), {}};
    Track hat{Drum(Waveform::Noise, 0.08f, 0.025f, 0, 6000.0f), {}};
    // Kick on each beat, snare on the second and fourth (steps 4 and 12). The hats fall on even
    // steps and are louder between the beats: h % 4 is 2 there and 0 on the beat.
    for (int b = 0; b < song.bars; ++b) {
        const int s = b * 16;
        for (int beat = 0; beat < 4; ++beat)
            kick.notes.push_back({50, s + beat * 4, 1, 1.0f});
        snare.notes.push_back({100, s + 4, 1, 1.0f});
        snare.notes.push_back({100, s + 12, 1, 1.0f});
        if (b % 4 == 3) snare.notes.push_back({100, s + 15, 1, 0.6f});  // fill into the next phrase
        for (int h = 0; h < 16; h += 2)
            hat.notes.push_back({120, s + h, 1, h % 4 ? 1.0f : 0.5f});
    }

    // The tracks are copied into the song here, so notes have to be added before this point.
    song.tracks = {
        melody, Bass(bars, bassIn, true), Arpeggio(bars, arpIn, 1, 2, 0.6f, 1.0f), kick, snare,
        hat};
    return song;
}

Song BuildMenuSong() {
    Song song;
    song.name = "MenuMusic";
    song.tempo = 96.0f;  // 8 bars: 20 s
    song.bars = 8;
    song.peak = 0.6f;

    const Chord cMaj{48, 4, 7}, am{45, 3, 7}, f{41, 4, 7}, g{43, 4, 7};
    const std::vector<Chord> bars = {cMaj, am, f, g, cMaj, am, f, g};

    Instrument lead;
    lead.wave = Waveform::Triangle;
    lead.attack = 0.02f;
    lead.decay = 0.4f;
    lead.sustainLevel = 0.6f;
    lead.release = 0.25f;
    lead.volume = 0.34f;
    lead.vibratoDepth = 0.008f;
    lead.vibratoRate = 4.5f;
    Track melody{lead, {}};
    // The rest in the last bar closes the final B4 after 4 steps; the dots after it are silent,
    // leaving a breath before the loop restarts.
    const int end =
        AddLine(melody,
                "E5 . . . . . G5 . . . E5 . D5 . C5 . | C5 . . . . . . . A4 . . . C5 . E5 . | "
                "F5 . . . E5 . . . D5 . . . C5 . A4 . | B4 . . . . . . . D5 . . . G5 . . . | "
                "E5 . . . G5 . . . C6 . . . B5 . G5 . | A5 . . . . . E5 . . . C5 . . . E5 . | "
                "F5 . . . A5 . . . G5 . F5 . E5 . D5 . | D5 . . . . . . . B4 . . . - . . .",
                0);
    ExpectLength(song, end);

    Instrument bassIn;
    bassIn.wave = Waveform::Sine;
    bassIn.attack = 0.01f;
    bassIn.decay = 0.5f;
    bassIn.sustainLevel = 0.5f;
    bassIn.release = 0.2f;
    bassIn.volume = 0.4f;

    Instrument arpIn;
    arpIn.wave = Waveform::Square;
    arpIn.duty = 0.5f;
    arpIn.attack = 0.005f;
    arpIn.decay = 0.15f;
    arpIn.sustainLevel = 0.15f;
    arpIn.release = 0.15f;
    arpIn.volume = 0.07f;
    arpIn.lowPass = 2200.0f;

    Track hat{Drum(Waveform::Noise, 0.05f, 0.03f, 0, 7000.0f), {}};
    Track kick{Drum(Waveform::Sine, 0.32f, 0.14f, -3.5f, 0), {}};
    // Sparser than the game's beat: kick on steps 0 and 10, hats on 2, 6, 10 and 14, between the
    // beats.
    for (int b = 0; b < song.bars; ++b) {
        kick.notes.push_back({48, b * 16, 1, 1.0f});
        kick.notes.push_back({48, b * 16 + 10, 1, 0.6f});
        for (int h = 2; h < 16; h += 4)
            hat.notes.push_back({120, b * 16 + h, 1, 1.0f});
    }

    song.tracks = {melody, Bass(bars, bassIn, false), Arpeggio(bars, arpIn, 2, 1, 0.8f, 1.0f), hat,
                   kick};
    return song;
}

// Held in a function so that it is constructed on first use, whichever of UseBakedSounds() and
// Cached() comes first.
art::BakedFolder& Baked() {
    static art::BakedFolder folder("sounds: no baked sounds in ", "making them");
    return folder;
}

// The clip from its baked file when the game uses baked sounds and the file reads, else built
// by `build` (a folder that is not there is reported once, a bad file each time).
AudioClipRef Cached(const char* name, AudioClipRef (*build)(), bool* fromFile = nullptr,
                    SoundData data = SoundData::Held) {
    // An empty folder skips both files and goes straight to `build`, with no warning from here.
    const std::string folder = Baked().ToRead();
    if (!folder.empty()) {
        std::string error;
        // Ogg Vorbis where the build had an encoder, else a WAV.
        if (AudioClipRef clip = LoadSoundFile(BakedVorbisFile(folder, name), name, error, data)) {
            // Written only on a successful read, so the caller must start it at false to tell a
            // made clip from a read one.
            if (fromFile) *fromFile = true;
            return clip;
        }
        error += ", nor ";
        // Kept apart from `error`, so the second attempt cannot disturb the first message; the
        // warning then gives both reasons, joined by "nor".
        std::string wavError;
        if (AudioClipRef clip = LoadSoundFile(BakedSoundFile(folder, name), name, wavError, data)) {
            if (fromFile) *fromFile = true;
            return clip;
        }
        error += wavError;
        Log::Warning("sounds: cannot read baked sound " + error + "; making it");
    }
    // `data` applies to files alone. An exception from the builder, such as a bad note, passes to
    // the caller.
    return build();
}

AudioClipRef BuildGameMusic() {
    // Wrapped in a function of the builder type, so the song is composed and rendered only if
    // Cached() gets no file.
    return RenderSong(BuildGameSong());
}
AudioClipRef BuildMenuMusic() {
    return RenderSong(BuildMenuSong());
}

}  // namespace

void UseBakedSounds(const std::string& folder) {
    Baked().Use(folder);
}

std::string BakedSoundFile(const std::string& folder, const std::string& name) {
    // Cached() looks a clip up by this path, so the name it is given must match the baked file's;
    // a mismatch leads to the clip being made instead.
    return folder + "/" + name + ".wav";
}

std::string BakedVorbisFile(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".ogg";
}

// Function-local statics: built (or read) once, on whichever thread asks first, and shared.
AudioClipRef Click() {
    // The language runs this initialiser once and makes other threads wait for it. The reference
    // then lives until the program ends, so a folder set later does not change this clip. The
    // other effects below work the same way.
    static const AudioClipRef clip = Cached("Click", BuildClick);
    return clip;
}
AudioClipRef EnemyExplosion() {
    static const AudioClipRef clip = Cached("EnemyExplosion", BuildEnemyExplosion);
    return clip;
}
AudioClipRef BulletHit() {
    static const AudioClipRef clip = Cached("BulletHit", BuildBulletHit);
    return clip;
}
AudioClipRef PlayerDeath() {
    static const AudioClipRef clip = Cached("PlayerDeath", BuildPlayerDeath);
    return clip;
}
AudioClipRef HurtWarning() {
    static const AudioClipRef clip = Cached("HurtWarning", BuildHurtWarning);
    return clip;
}
AudioClipRef BossHit() {
    static const AudioClipRef clip = Cached("BossHit", BuildBossHit);
    return clip;
}
AudioClipRef BossDeath() {
    static const AudioClipRef clip = Cached("BossDeath", BuildBossDeath);
    return clip;
}
AudioClipRef PickupHealth() {
    static const AudioClipRef clip = Cached("PickupHealth", BuildPickupHealth);
    return clip;
}
AudioClipRef PickupBigShot() {
    static const AudioClipRef clip = Cached("PickupBigShot", BuildPickupBigShot);
    return clip;
}
// A song read from its file streams from it as it plays (each is megabytes), and is held only
// while a scene plays it; asked for again, it is opened again. A song made by the sequencer (no
// baked file) takes far longer to make than to keep, so it is kept.
AudioClipRef Song(const char* name, AudioClipRef (*build)()) {
    // At most one of `read` and `made` supplies the clip. From here on the plain name Song means
    // this function and hides the song type used above, so code that needs the type belongs before
    // it.
    struct Store {
        std::mutex mutex;
        std::weak_ptr<const AudioClip> read;
        AudioClipRef made;
    };
    // A map never moves its entries, so the pointer taken below stays valid while other songs are
    // added, and the mutex in each entry can stay in place.
    static std::map<std::string, Store> stores;
    static std::mutex storesMutex;
    Store* store;
    {
        // Guards the lookup alone and is released before the slow work, so making one song does
        // not hold up a request for the other.
        std::lock_guard lock(storesMutex);
        store = &stores[name];
    }
    // Held through the load or build: a second caller for the same song waits, then finds the clip
    // instead of making another. If the build throws, nothing is stored and the next call tries
    // again.
    std::lock_guard lock(store->mutex);
    if (store->made) return store->made;
    // Turns the weak reference into an owning one in a single step, so the clip cannot vanish
    // between the test and the return.
    if (AudioClipRef held = store->read.lock()) return held;
    bool fromFile = false;
    AudioClipRef clip = Cached(name, build, &fromFile, SoundData::Streamed);
    // A read clip is noted weakly, leaving the returned reference as what keeps it alive; the
    // caller must hold it while it plays. A made clip is owned here for the rest of the run.
    if (fromFile)
        store->read = clip;
    else
        store->made = clip;
    return clip;
}

AudioClipRef GameMusic() {
    return Song("GameMusic", BuildGameMusic);
}
AudioClipRef MenuMusic() {
    return Song("MenuMusic", BuildMenuMusic);
}

std::vector<std::function<void()>> PreparationSteps() {
    std::vector<std::function<void()>> steps;
    // These are the accessors, not the builders, so running a step fills the accessor's static and
    // its result can be dropped. The songs are left out because one read from its file would be
    // released as soon as the step ended. `build` is captured by value, since the loop variable is
    // gone when the step runs.
    for (auto build : {Click, EnemyExplosion, BulletHit, PlayerDeath, HurtWarning, BossHit,
                       BossDeath, PickupHealth, PickupBigShot})
        steps.push_back([build] { build(); });
    return steps;
}

void PrepareAll() {
    // Runs the steps in order on the calling thread and returns when the last is done. Calling it
    // again is cheap, as the clips are already held.
    for (const auto& step : PreparationSteps())
        step();
}

}  // namespace sv::sounds
