#include "platform/audio/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/mix_library.h"
#include "platform/audio/sound_file.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/io/assets.h"

namespace sv {
namespace audio_detail {
namespace {

constexpr int kChannels = 32;
// At most this many voices of one clip sound at once: a hit sound for every shot that lands
// only piles up loudness past it, so the newest takes over the oldest voice.
constexpr int kVoicesPerClip = 4;
// Voices of one clip begun this close together sound as one, only louder (their waves add in
// step): the newer takes over the older.
constexpr double kSameMoment = 0.03;
// The buses' headroom: effects and music sum below full scale in all but the densest moments,
// and the limiter after the mix takes those (so every sound keeps its place, none clips). At
// 0.6 the boss fight's densest moments summed past full scale before the limiter saw them.
constexpr float kEffectsBus = 0.5f;
constexpr float kMusicBus = 0.75f;
// The limiter's ceiling (-1 dBFS) and how fast its gain comes back after a peak.
constexpr float kCeiling = 0.891f * 32767.0f;
constexpr float kReleaseSeconds = 0.08f;
// The music line's number, after the mixer's channels.
constexpr int kMusicLine = kChannels;
// The channel of a loop asked for before the device opened (a window's first frame is on
// screen first): it starts, from its start, as the device opens.
constexpr int kWaiting = kMusicLine + 1;
// A loop at least this long is music: it plays on the line when it can.
constexpr size_t kMusicLineSamples = 2 * 44100;

// One long loop played through the mixer's music hook from its own mono samples (or its file,
// for a streamed clip): a song costs no copy in the device's format (two or more times the
// clip). The audio thread reads what the main thread sets, under the lock.
struct MusicLine {
    std::mutex lock;
    std::unique_ptr<ClipReader> reader;  // empty: the line is free
    std::vector<int16_t> block;          // the samples read for one pass of the hook
    int volume = MIX_MAX_VOLUME;
    bool paused = false, muted = false;
    int channels = 2;
};
constexpr size_t kLineBlock = 4096;
// The most a clip takes in the device's format: a song whose rate the device does not play is
// converted whole, and a low rate claimed by its file would otherwise multiply its size.
constexpr size_t kMaxChunkBytes = size_t{32} << 20;

// The mixer library's functions, once a device has been opened with them: every call below is
// made only while the device is open.
const MixLibrary* g_mix = nullptr;

const MixLibrary& Mix() {
    return *g_mix;
}

MusicLine& Line() {
    static MusicLine line;
    return line;
}

void SDLCALL FillMusicLine(void*, Uint8* stream, int len) {
    MusicLine& line = Line();
    std::lock_guard lock(line.lock);
    if (!line.reader || line.paused) return;
    auto* out = reinterpret_cast<int16_t*>(stream);
    size_t frames = static_cast<size_t>(len) / sizeof(int16_t) / line.channels;
    const int volume = line.muted ? 0 : line.volume;
    while (frames > 0) {
        size_t n = line.reader->Read(line.block.data(), std::min(frames, line.block.size()));
        if (n == 0) {  // the loop's end: on from its start
            line.reader->Rewind();
            n = line.reader->Read(line.block.data(), std::min(frames, line.block.size()));
            if (n == 0) return;  // nothing to read at all: silence
        }
        MixMusicLine(line.block.data(), n, volume, out, line.channels);
        out += n * line.channels;
        frames -= n;
    }
}

struct CachedChunk {
    AudioClipRef clip;  // held so the key's address cannot be reused by another clip
    Mix_Chunk* chunk = nullptr;
    Uint8* pcm = nullptr;  // the chunk's samples, ours to free (SDL_malloc) after the chunk
    Uint32 bytes = 0;
};

void Free(CachedChunk& entry) {
    if (entry.chunk) Mix().FreeChunk(entry.chunk);
    SDL_free(entry.pcm);
    entry.chunk = nullptr;
    entry.pcm = nullptr;
}

// A loop waiting for the device, and the channel it took once the device opened (-1 before,
// or when it could not start).
struct Waiting {
    AudioClipRef clip;
    float volume = 1;
    const void* owner = nullptr;
    int channel = -1;
};

struct MixerState {
    bool open = false;
    bool warned = false;
    bool paused = false;
    bool muted = false;
    double pauseStartedAt = 0;
    double pausedTotal = 0;
    std::vector<const void*> owners;
    std::vector<uint64_t> startedAt;  // per channel: when its voice began, in voices started
    std::vector<double> startedTime;  // and on the mixer's clock
    uint64_t voices = 0;
    std::unordered_map<const AudioClip*, CachedChunk> chunks;
    std::unordered_map<std::string, int> oneShots;
    std::vector<Waiting> waiting;
    bool hookInstalled = false;
    // The music line's clip when it is Ogg Vorbis: the mixer's own music player decodes it as
    // it plays, in place of the line's hook.
    Mix_Music* music = nullptr;
    int musicVolume = MIX_MAX_VOLUME;
};

MixerState& M() {
    static MixerState m;
    if (!m.hookInstalled) {
        m.hookInstalled = true;
        Runtime::AddResetHook([] { Audio::Reset(); });
    }
    return m;
}

Waiting* FindWaiting(const void* owner) {
    for (Waiting& w : M().waiting)
        if (w.owner == owner) return &w;
    return nullptr;
}

int ToMixVolume(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// A peak limiter on the master bus, after every channel and the music are mixed: the gain
// follows the loudest sample at once and recovers over kReleaseSeconds, so the output never
// passes kCeiling and a loud moment is turned down whole rather than clipped.
// The limiter's envelope: the audio thread's alone while the device is open.
struct Limiter {
    float peak = 0;
    std::atomic<long> railed{0};  // samples that came in at full scale
};

Limiter& TheLimiter() {
    static Limiter limiter;
    return limiter;
}

void SDLCALL Limit(void* state, Uint8* stream, int len) {
    Limiter& limiter = *static_cast<Limiter*>(state);
    auto* s = reinterpret_cast<int16_t*>(stream);
    const size_t n = static_cast<size_t>(len) / sizeof(int16_t);
    static const float release = std::exp(-1.0f / (kReleaseSeconds * 44100.0f * 2));
    float peak = limiter.peak;
    for (size_t i = 0; i < n; ++i) {
        const float v = s[i];
        if (s[i] >= 32767 || s[i] <= -32767) limiter.railed.fetch_add(1, std::memory_order_relaxed);
        peak = std::max(std::fabs(v), peak * release);
        if (peak > kCeiling) s[i] = static_cast<int16_t>(std::lround(v * (kCeiling / peak)));
    }
    limiter.peak = peak;
}

// Frees the chunks of clips that nothing but this cache holds any more and that no channel
// plays (a scene's music loop, once the scene is gone): a loop's chunk is megabytes.
void FreeUnheldChunks() {
    MixerState& m = M();
    auto playing = [](const Mix_Chunk* chunk) {
        for (int i = 0; i < kChannels; ++i)
            if (Mix().Playing(i) && Mix().GetChunk(i) == chunk) return true;
        return false;
    };
    for (auto it = m.chunks.begin(); it != m.chunks.end();) {
        CachedChunk& entry = it->second;
        if (entry.clip.use_count() > 1 || (entry.chunk && playing(entry.chunk))) {
            ++it;
            continue;
        }
        Free(entry);
        it = m.chunks.erase(it);
    }
}

// The clip in the format the device settled on, in a buffer of exactly its size (the mixer's
// own WAV loader keeps its whole conversion buffer: four times a mono clip's size once it is
// stereo, where two would do). Converted a block at a time, so nothing larger than the result
// is held on the way.
std::string ToDeviceFormat(const AudioClipRef& ref, Uint8*& pcm, Uint32& bytes) {
    const AudioClip& clip = *ref;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix().QuerySpec(&rate, &format, &channels) == 0) return Mix_GetError();
    if (clip.sampleRate <= 0) return "a sample rate of " + std::to_string(clip.sampleRate);
    ClipReader reader(ref);
    if (!reader.ok()) return reader.error();
    const size_t n = clip.frames();
    const size_t frames =
        clip.sampleRate == rate
            ? n
            : static_cast<size_t>(std::llround(static_cast<double>(n) * rate / clip.sampleRate));
    const size_t frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<size_t>(channels);
    if (frameBytes == 0 || frames > kMaxChunkBytes / frameBytes)
        return "too long: " + std::to_string(frames) +
               " frames in the device's format, more than " + std::to_string(kMaxChunkBytes) +
               " bytes";
    const size_t total = frames * frameBytes;
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, 1, clip.sampleRate, format, channels, rate);
    if (!stream) return SDL_GetError();
    pcm = static_cast<Uint8*>(SDL_malloc(total));
    size_t got = 0;
    auto drain = [&] {
        while (got < total) {
            const int k = SDL_AudioStreamGet(stream, pcm + got, static_cast<int>(total - got));
            if (k <= 0) return k == 0;
            got += static_cast<size_t>(k);
        }
        return true;
    };
    auto put = [&](const int16_t* from, size_t count) {
        return SDL_AudioStreamPut(stream, from, static_cast<int>(count * sizeof(int16_t))) == 0 &&
               drain();
    };
    constexpr size_t kBlock = 16384;
    // The resampler holds back its last few hundred input frames even when flushed: a little
    // silence after the clip lets every real one through, and the result stops at its length.
    static constexpr int16_t kTail[1024] = {};
    bool ok = pcm != nullptr;
    std::vector<int16_t> block(std::min(kBlock, n));
    for (size_t at = 0; ok && at < n;) {
        const size_t k = reader.Read(block.data(), std::min(kBlock, n - at));
        ok = k > 0 && put(block.data(), k);
        at += k;
    }
    ok = ok && put(kTail, std::size(kTail)) && SDL_AudioStreamFlush(stream) == 0 && drain() &&
         got > 0;
    std::string error = ok ? "" : pcm ? SDL_GetError() : "out of memory";
    SDL_FreeAudioStream(stream);
    if (!ok) {
        SDL_free(pcm);
        pcm = nullptr;
        return error.empty() ? "cannot convert it to the device's format" : error;
    }
    bytes = static_cast<Uint32>(got);
    return {};
}

Mix_Chunk* ChunkFor(const AudioClipRef& clip) {
    MixerState& m = M();
    auto it = m.chunks.find(clip.get());
    if (it != m.chunks.end()) return it->second.chunk;
    FreeUnheldChunks();
    CachedChunk entry{clip, nullptr, nullptr};
    if (clip->stream && clip->stream->encoding == AudioClip::Encoding::Vorbis) {
        // Decoded whole by the mixer: only when the music line is taken (never in the game).
        if (!(entry.chunk = Mix().LoadWAV(clip->stream->path.c_str())))
            Log::Warning("audio: cannot load clip " + clip->name + ": " + Mix_GetError());
    } else if (std::string error = ToDeviceFormat(clip, entry.pcm, entry.bytes); !error.empty()) {
        Log::Warning("audio: cannot load clip " + clip->name + ": " + error);
    } else if (!(entry.chunk = Mix().QuickLoad_RAW(entry.pcm, entry.bytes))) {
        Log::Warning("audio: cannot load clip " + clip->name + ": " + Mix_GetError());
        Free(entry);
    }
    m.chunks.emplace(clip.get(), entry);
    return entry.chunk;
}

void FreeChunks() {
    for (auto& [key, entry] : M().chunks)
        Free(entry);
    M().chunks.clear();
}

// Takes the music line for `clip` when it is free and the device plays the clip's own samples
// (16-bit at its rate); the clip is long enough that a chunk of it would cost megabytes.
bool StartMusicLine(const AudioClipRef& clip, float volume, const void* owner) {
    MixerState& m = M();
    if (clip->frames() < kMusicLineSamples || m.owners[kMusicLine]) return false;
    if (clip->stream && clip->stream->encoding == AudioClip::Encoding::Vorbis) {
        // Opened as every asset is (a FIFO in its place would block the open for ever).
        std::string problem;
        SDL_RWops* file = Assets::OpenFile(clip->stream->path, kMaxSoundFileBytes, problem);
        Mix_Music* music = file ? Mix().LoadMUS_RW(file, 1) : nullptr;
        if (!music) return false;           // a channel tries, and says why
        Mix().HookMusic(nullptr, nullptr);  // the mixer's own player takes the music line
        m.musicVolume = ToMixVolume(volume * kMusicBus);
        Mix().VolumeMusic(m.muted ? 0 : m.musicVolume);
        if (Mix().PlayMusic(music, -1) != 0) {
            Mix().FreeMusic(music);
            Mix().HookMusic(FillMusicLine, nullptr);
            return false;
        }
        if (m.paused) Mix().PauseMusic();
        m.music = music;
        m.owners[kMusicLine] = owner;
        return true;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix().QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS ||
        rate != clip->sampleRate || channels <= 0)
        return false;
    auto reader = std::make_unique<ClipReader>(clip);
    if (!reader->ok()) return false;  // a channel tries, and says why
    std::vector<int16_t> block(kLineBlock);
    MusicLine& line = Line();
    std::lock_guard lock(line.lock);
    line.reader = std::move(reader);
    line.block.swap(block);
    line.volume = ToMixVolume(volume * kMusicBus);
    line.channels = channels;
    m.owners[kMusicLine] = owner;
    return true;
}

void StopMusicLine() {
    MixerState& m = M();
    if (!m.owners.empty()) m.owners[kMusicLine] = nullptr;
    if (m.music) {
        Mix().HaltMusic();
        Mix().FreeMusic(m.music);
        m.music = nullptr;
        Mix().HookMusic(FillMusicLine, nullptr);
    }
    std::unique_ptr<ClipReader> gone;  // closed outside the lock
    MusicLine& line = Line();
    std::lock_guard lock(line.lock);
    gone = std::move(line.reader);
}

template <class Change>
void SetMusicLine(Change change) {
    MusicLine& line = Line();
    std::lock_guard lock(line.lock);
    change(line);
}

}  // namespace

ClipReader::ClipReader(AudioClipRef clip) : clip_(std::move(clip)) {
    if (!clip_ || !clip_->stream) return;
    const AudioClip::Stream& s = *clip_->stream;
    if (s.encoding == AudioClip::Encoding::Vorbis) {
        error_ = s.path + ": an Ogg Vorbis stream plays only through the music player";
        return;
    }
    std::string problem;
    file_ = Assets::OpenFile(s.path, kMaxSoundFileBytes, problem);
    if (!file_) {
        error_ = s.path + ": " + problem;
    } else if (SDL_RWseek(file_, s.offset, RW_SEEK_SET) != s.offset) {
        error_ = s.path + ": cannot reach the sound data";
        SDL_RWclose(file_);
        file_ = nullptr;
    }
}

ClipReader::~ClipReader() {
    if (file_) SDL_RWclose(file_);
}

bool ClipReader::ok() const {
    return clip_ && (!clip_->stream || file_);
}

size_t ClipReader::Read(int16_t* out, size_t n) {
    if (!ok()) return 0;
    n = std::min(n, clip_->frames() - at_);
    if (!clip_->stream) {
        std::copy_n(clip_->samples.data() + at_, n, out);
    } else {
        n = SDL_RWread(file_, out, sizeof(int16_t), n);  // a failed read ends the clip early
        if constexpr (SDL_BYTEORDER == SDL_BIG_ENDIAN)
            for (size_t i = 0; i < n; ++i)
                out[i] = static_cast<int16_t>(SDL_Swap16(static_cast<uint16_t>(out[i])));
    }
    at_ += n;
    return n;
}

void ClipReader::Rewind() {
    at_ = 0;
    if (file_) SDL_RWseek(file_, clip_->stream->offset, RW_SEEK_SET);
}

void MixMusicLine(const int16_t* samples, size_t frames, int volume, int16_t* out, int channels) {
    for (size_t i = 0; i < frames; ++i) {
        const int v = samples[i] * volume / MIX_MAX_VOLUME;
        for (int c = 0; c < channels; ++c, ++out)
            *out = static_cast<int16_t>(std::clamp(*out + v, -32768, 32767));
    }
}

double Clock() {
    const MixerState& m = M();
    double now = Time::unscaledTime() - m.pausedTotal;
    if (m.paused) now -= Time::unscaledTime() - m.pauseStartedAt;
    return now;
}

bool DeviceOpen() {
    return M().open;
}

int StartChannel(const AudioClipRef& clip, bool loop, float volume, float pan, const void* owner) {
    MixerState& m = M();
    if (!clip || clip->frames() == 0) return -1;
    if (!m.open) {
        // A one-shot would be heard late, out of its moment: only a source's loop waits, while
        // a device may yet open (not headless, and none has failed).
        if (!loop || !owner || Application::isHeadless() || m.warned) return -1;
        StopChannel(kWaiting, owner);
        m.waiting.push_back({clip, volume, owner, -1});
        return kWaiting;
    }
    if (loop && StartMusicLine(clip, volume, owner)) return kMusicLine;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return -1;
    const double now = Clock();
    int channel = -1, oldest = -1, voices = 0;
    bool sameMoment = false;
    for (int i = 0; i < kChannels; ++i) {
        if (!Mix().Playing(i)) {
            if (channel < 0) channel = i;
        } else if (Mix().GetChunk(i) == chunk && !loop) {
            ++voices;
            if (now - m.startedTime[i] < kSameMoment) {
                oldest = i;
                sameMoment = true;
            } else if (!sameMoment && (oldest < 0 || m.startedAt[i] < m.startedAt[oldest])) {
                oldest = i;
            }
        }
    }
    if (voices >= kVoicesPerClip || sameMoment) {
        Mix().HaltChannel(oldest);
        m.owners[oldest] = nullptr;
        channel = oldest;
    }
    if (channel < 0) return -1;  // a crowded moment drops the newest sound rather than cut one
    m.startedAt[channel] = ++m.voices;
    m.startedTime[channel] = now;
    Mix().Volume(channel, ToMixVolume(volume * kEffectsBus));
    const float p = std::clamp(pan, -1.0f, 1.0f);
    Mix().SetPanning(channel, static_cast<Uint8>(255 * std::min(1.0f, 1 - p)),
                     static_cast<Uint8>(255 * std::min(1.0f, 1 + p)));
    if (Mix().PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return -1;
    if (m.paused) Mix().Pause(channel);
    m.owners[channel] = owner;
    return channel;
}

bool ChannelPlaying(int channel, const void* owner) {
    MixerState& m = M();
    if (channel == kWaiting) {
        const Waiting* w = FindWaiting(owner);
        if (!w) return false;
        if (!m.open) return true;
        channel = w->channel;
    }
    if (!m.open || channel < 0 || channel > kMusicLine || m.owners[channel] != owner) return false;
    return channel == kMusicLine || Mix().Playing(channel) != 0;
}

void StopChannel(int channel, const void* owner) {
    MixerState& m = M();
    if (channel == kWaiting) {
        const Waiting* w = FindWaiting(owner);
        if (!w) return;
        channel = w->channel;
        m.waiting.erase(m.waiting.begin() + (w - m.waiting.data()));
    }
    if (!m.open || channel < 0 || channel > kMusicLine || m.owners[channel] != owner) return;
    if (channel == kMusicLine) return StopMusicLine();
    Mix().HaltChannel(channel);
    m.owners[channel] = nullptr;
}

void SetChannelVolume(int channel, const void* owner, float volume) {
    if (channel == kWaiting) {
        Waiting* w = FindWaiting(owner);
        if (!w) return;
        w->volume = volume;
        channel = w->channel;
    }
    if (!ChannelPlaying(channel, owner)) return;
    MixerState& m = M();
    if (channel == kMusicLine && m.music) {
        m.musicVolume = ToMixVolume(volume * kMusicBus);
        if (!m.muted) Mix().VolumeMusic(m.musicVolume);
    } else if (channel == kMusicLine)
        SetMusicLine([v = ToMixVolume(volume * kMusicBus)](MusicLine& line) { line.volume = v; });
    else
        Mix().Volume(channel, ToMixVolume(volume * kEffectsBus));
}

void CountOneShot(const std::string& clipName) {
    auto& counts = M().oneShots;
    auto it = counts.find(clipName);
    if (it != counts.end())
        ++it->second;
    else
        counts.emplace(clipName, 1);
}

int OneShots(const std::string& clipName) {
    const auto& counts = M().oneShots;
    auto it = counts.find(clipName);
    return it == counts.end() ? 0 : it->second;
}

}  // namespace audio_detail

using audio_detail::M;
using audio_detail::Mix;

bool Audio::Open() {
    auto& m = M();
    if (m.open) return true;
    if (Application::isHeadless() || m.warned) return false;
    auto fail = [&](const char* what) {
        m.warned = true;
        Log::Warning(std::string("audio: no sound device (") + what + "); playing silently");
        return false;
    };
    std::string missing;
    if (!(audio_detail::g_mix = audio_detail::LoadMixLibrary(missing)))
        return fail(missing.c_str());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    if (Mix().OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        const std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why.c_str());
    }
    Mix().AllocateChannels(audio_detail::kChannels);
    Mix().MasterVolume(m.muted ? 0 : MIX_MAX_VOLUME);
    audio_detail::SetMusicLine([&m](audio_detail::MusicLine& line) {
        line.paused = m.paused;
        line.muted = m.muted;
    });
    Mix().HookMusic(audio_detail::FillMusicLine, nullptr);
    m.owners.assign(audio_detail::kMusicLine + 1, nullptr);
    m.startedAt.assign(audio_detail::kMusicLine + 1, 0);
    m.startedTime.assign(audio_detail::kMusicLine + 1, -1e9);
    audio_detail::TheLimiter().peak = 0;  // the device is not mixing into it yet
    audio_detail::TheLimiter().railed = 0;
    Mix().SetPostMix(audio_detail::Limit, &audio_detail::TheLimiter());
    m.open = true;
    for (audio_detail::Waiting& w : m.waiting) {
        w.channel = audio_detail::StartChannel(w.clip, true, w.volume, 0.0f, w.owner);
        w.clip.reset();  // its source holds it
    }
    return true;
}

void Audio::Prepare() {
    if (!Application::isHeadless() && !M().open) audio_detail::PreloadMixLibrary();
}

void Audio::Close() {
    auto& m = M();
    if (!m.open) return;
    audio_detail::StopMusicLine();
    Mix().HookMusic(nullptr, nullptr);
    // The mixer keeps its post-mix hook across a close: the next Open's device would run the
    // limiter while Open still resets it.
    Mix().SetPostMix(nullptr, nullptr);
    Mix().HaltChannel(-1);
    audio_detail::FreeChunks();
    Mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.open = false;
    m.owners.clear();
    m.waiting.clear();
}

bool Audio::isOpen() {
    return M().open;
}

void Audio::PauseAll(bool paused) {
    auto& m = M();
    if (paused == m.paused) return;
    if (paused) {
        m.pauseStartedAt = Time::unscaledTime();
        if (m.open) Mix().Pause(-1);
        if (m.music) Mix().PauseMusic();
    } else {
        m.pausedTotal += Time::unscaledTime() - m.pauseStartedAt;
        if (m.open) Mix().Resume(-1);
        if (m.music) Mix().ResumeMusic();
    }
    m.paused = paused;
    audio_detail::SetMusicLine([paused](audio_detail::MusicLine& line) { line.paused = paused; });
}

bool Audio::isPaused() {
    return M().paused;
}

// The master volume scales every channel as it mixes, so sounds keep their place and their
// own volumes while muted; the music line goes on in silence the same way (the mixer's music
// player, which the master volume does not reach, at volume 0).
void Audio::SetMuted(bool muted) {
    auto& m = M();
    m.muted = muted;
    if (m.open) Mix().MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
    if (m.music) Mix().VolumeMusic(muted ? 0 : m.musicVolume);
    audio_detail::SetMusicLine([muted](audio_detail::MusicLine& line) { line.muted = muted; });
}

bool Audio::isMuted() {
    return M().muted;
}

long Audio::clippedSamples() {
    return audio_detail::TheLimiter().railed.load(std::memory_order_relaxed);
}

void Audio::Reset() {
    auto& m = M();
    if (m.open) {
        audio_detail::StopMusicLine();
        Mix().HaltChannel(-1);
        Mix().Resume(-1);
        Mix().MasterVolume(MIX_MAX_VOLUME);
        std::fill(m.owners.begin(), m.owners.end(), nullptr);
    }
    audio_detail::SetMusicLine(
        [](audio_detail::MusicLine& line) { line.paused = line.muted = false; });
    m.paused = m.muted = false;
    m.pauseStartedAt = 0;
    m.pausedTotal = 0;
    m.oneShots.clear();
    m.waiting.clear();
}

}  // namespace sv
