// engine/sdl_mixer/mixer_device.cpp: the command ring and the mix that runs on SDL's audio thread.
#include "engine/sdl_mixer/mixer_device.h"

#include "engine/assert.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <span>
#include <vector>

namespace engine::sdl_mixer {

namespace {

// Plays audio clips by mixing them in software inside SDL2_mixer's music hook. Start, Set and Stop
// pack a Command and push it into a ring. On the audio thread the hook calls Mix, which drains the
// ring into the voices, renders them into a float accumulator and writes limited 16-bit samples.
// State is shared by both threads: the game side writes head and the ring slots, the audio side
// writes tail and the voices. The ring has one producer, so the public calls must not run on
// several threads at once.
constexpr size_t kRingSize = 1024; // a power of two
constexpr int kOutputChannels = 2;
// Up to here the mix passes untouched; above it the limiter bends it smoothly toward full scale.
constexpr float kLimiterKnee = 0.85f;

enum class CommandType : uint8_t { Start, Set, Stop };

struct Command {
    CommandType type = CommandType::Set;
    int channel = 0;
    // Borrowed: the ring and the voice carry just this address, so the clip must outlive its
    // playback, including the fade after a Stop.
    const AudioClip* clip = nullptr;
    ChannelMix mix;
    bool loop = false;
    double startFrame = 0.0;
    // Fade length for Start and Stop; a Set takes its ramp from mix.rampSeconds instead.
    float fadeSeconds = 0.0f;
};

// One channel as the audio thread sees it.
struct Voice {
    // Null marks a free voice. Render clears it when the clip ends or a stop fade completes, and
    // Set and Stop then do nothing to this channel.
    const AudioClip* clip = nullptr;
    double frame = 0.0;
    double step = 1.0; // clip frames per output frame
    float gain = 0.0f;
    float targetGain = 0.0f;
    float gainStep = 0.0f;
    float pan = 0.0f;
    float targetPan = 0.0f;
    float panStep = 0.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool paused = false;
    bool stopping = false; // frees itself when the gain reaches 0
};

// Soft limiter. tanh has slope 1 at zero, so the curve joins the straight part without a kink at
// the knee. An input of 1.0 is 0.15 over the knee and comes out near 0.964; however loud the sum,
// the result stays within 0.998, which keeps the conversion to Sint16 in range.
float Limit(float x) {
    const float magnitude = std::abs(x);
    if (magnitude <= kLimiterKnee) {
        return x;
    }
    // Just under full scale, so even a roaring crowd never reaches the clipping value.
    const float room = 0.998f - kLimiterKnee;
    const float bent = kLimiterKnee + room * std::tanh((magnitude - kLimiterKnee) / room);
    return std::copysign(bent, x);
}

} // namespace

// Owned by the device but reached from the hook through a raw pointer, so it must stay at one
// address while the hook is installed.
struct MixerDevice::State {
    int sampleRate = 44100;
    int channels = 0;
    std::array<Command, kRingSize> ring{};
    std::atomic<uint64_t> head{0}; // written by the game thread
    std::atomic<uint64_t> tail{0}; // written by the audio thread
    std::atomic<uint64_t> dropped{0};
    std::vector<Voice> voices;      // audio thread only, after Open
    std::vector<float> accumulator; // audio thread only

    // Never blocks: a full ring counts the command as dropped and discards it. head and tail grow
    // without wrapping to the ring size, so their difference is the number of waiting commands,
    // and the modulo picks the slot.
    void Push(const Command& command) {
        const uint64_t at = head.load(std::memory_order_relaxed);
        if (at - tail.load(std::memory_order_acquire) >= kRingSize) {
            dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        ring[at % kRingSize] = command;
        // The release store publishes the slot written just above; Drain's acquire load of head
        // pairs with it. Storing head first would let the audio thread read a half-written
        // command.
        head.store(at + 1, std::memory_order_release);
    }

    // Ramp length in output frames: 0.5 s at 44100 Hz gives 22050. The floor of one frame makes a
    // zero duration a jump on the next frame rather than a division by zero.
    float Ramp(float seconds) const { return std::max(1.0f, seconds * static_cast<float>(sampleRate)); }

    // Ramps start from the present gain and pan, so a new command in mid-ramp bends the curve
    // without a jump. Pitch and pause take effect at once. The caller must make sure voice.clip is
    // set, since its sample rate is read here.
    void Retarget(Voice& voice, const ChannelMix& mix, float seconds) {
        voice.targetGain = std::max(0.0f, mix.gain);
        voice.gainStep = (voice.targetGain - voice.gain) / Ramp(seconds);
        voice.targetPan = std::clamp(mix.pan, -1.0f, 1.0f);
        voice.panStep = (voice.targetPan - voice.pan) / Ramp(mix.rampSeconds);
        voice.pitch = mix.pitch;
        // A 22050 Hz clip at pitch 1 on a 44100 Hz device advances 0.5 clip frames per output
        // frame; at pitch 2 it advances 1.0.
        voice.step = static_cast<double>(voice.clip->sampleRate()) * mix.pitch / sampleRate;
        voice.paused = mix.paused;
    }

    void Apply(const Command& command) {
        Voice& voice = voices[static_cast<size_t>(command.channel)];
        switch (command.type) {
        case CommandType::Start:
            // A Start replaces whatever the channel was playing, without fading it out. Pan, and
            // gain when there is no fade, begin at their targets, so Retarget computes zero steps
            // for them.
            voice = Voice{};
            voice.clip = command.clip;
            voice.loop = command.loop;
            voice.frame = command.startFrame;
            voice.pan = std::clamp(command.mix.pan, -1.0f, 1.0f);
            voice.gain = command.fadeSeconds > 0.0f ? 0.0f : command.mix.gain;
            Retarget(voice, command.mix, command.fadeSeconds);
            break;
        case CommandType::Set:
            // A stopping voice ignores Set; a new target gain would keep it from reaching zero and
            // being freed.
            if (voice.clip && !voice.stopping) {
                Retarget(voice, command.mix, command.mix.rampSeconds);
            }
            break;
        case CommandType::Stop:
            if (voice.clip) {
                voice.stopping = true;
                voice.targetGain = 0.0f;
                voice.gainStep = -voice.gain / Ramp(command.fadeSeconds);
                // Render skips paused voices, so without this a paused voice would never finish
                // its fade and free itself.
                voice.paused = false;
            }
            break;
        }
    }

    void Drain() {
        const uint64_t end = head.load(std::memory_order_acquire);
        uint64_t at = tail.load(std::memory_order_relaxed);
        for (; at < end; ++at) {
            Apply(ring[at % kRingSize]);
        }
        // Releases the slots after they have been applied; Push's acquire load of tail pairs with
        // this before it reuses them.
        tail.store(at, std::memory_order_release);
    }

    // Adds one voice into the accumulator's `frames` stereo frames.
    void Render(Voice& voice, float* out, int frames) {
        // A paused voice keeps its position and its unfinished ramps until it is resumed.
        if (!voice.clip || voice.paused) {
            return;
        }
        const AudioClip& clip = *voice.clip;
        const std::span<const float> data = clip.samples();
        const int64_t length = clip.frames();
        const int width = clip.channels();
        for (int i = 0; i < frames; ++i) {
            if (voice.frame >= static_cast<double>(length)) {
                if (!voice.loop || length == 0) {
                    voice.clip = nullptr;
                    return;
                }
                // Keeps the overshoot so the loop stays in time: with a length of 1000, position
                // 1000.5 becomes 0.5. A start position beyond the end wraps the same way.
                voice.frame = std::fmod(voice.frame, static_cast<double>(length));
            }
            const auto whole = static_cast<int64_t>(voice.frame);
            const auto t = static_cast<float>(voice.frame - static_cast<double>(whole));
            // Samples are interpolated linearly: position 10.25 takes 0.75 of frame 10 and 0.25 of
            // frame 11. At the last frame a loop blends into frame 0, while a one-shot repeats the
            // last frame instead of reading past the data.
            int64_t next = whole + 1;
            if (next >= length) {
                next = voice.loop ? 0 : whole;
            }
            float left = data[static_cast<size_t>(whole * width)] * (1.0f - t) +
                         data[static_cast<size_t>(next * width)] * t;
            float right = left;
            if (width == 2) {
                right = data[static_cast<size_t>(whole * 2 + 1)] * (1.0f - t) +
                        data[static_cast<size_t>(next * 2 + 1)] * t;
            }
            // Balance: the centre keeps full level in both ears; a side turns the other ear down.
            const float toLeft = std::min(1.0f, 1.0f - voice.pan);
            const float toRight = std::min(1.0f, 1.0f + voice.pan);
            out[2 * i] += left * voice.gain * toLeft;
            out[2 * i + 1] += right * voice.gain * toRight;
            voice.frame += voice.step;
            if (voice.gain != voice.targetGain) {
                voice.gain += voice.gainStep;
                // A step can overshoot the target through rounding, so the direction of travel
                // decides when to snap onto it exactly.
                if ((voice.gainStep >= 0.0f && voice.gain >= voice.targetGain) ||
                    (voice.gainStep < 0.0f && voice.gain <= voice.targetGain)) {
                    voice.gain = voice.targetGain;
                }
            }
            if (voice.pan != voice.targetPan) {
                voice.pan += voice.panStep;
                if ((voice.panStep >= 0.0f && voice.pan >= voice.targetPan) ||
                    (voice.panStep < 0.0f && voice.pan <= voice.targetPan)) {
                    voice.pan = voice.targetPan;
                }
            }
            if (voice.stopping && voice.gain <= 0.0f) {
                voice.clip = nullptr;
                return;
            }
        }
    }

    // Commands are drained once per call, so they take effect at buffer boundaries. A request
    // larger than the accumulator is mixed in several blocks, with voices continuing from one
    // block to the next.
    void Mix(Sint16* stream, int frames) {
        Drain();
        // The buffer was sized for SDL's buffer at open; SDL does not grow it later, but stay safe.
        const size_t block = accumulator.size() / kOutputChannels;
        for (size_t done = 0; done < static_cast<size_t>(frames); done += block) {
            const int count = static_cast<int>(std::min(block, static_cast<size_t>(frames) - done));
            std::fill(accumulator.begin(), accumulator.begin() + count * kOutputChannels, 0.0f);
            for (Voice& voice : voices) {
                Render(voice, accumulator.data(), count);
            }
            for (int i = 0; i < count * kOutputChannels; ++i) {
                stream[done * kOutputChannels + static_cast<size_t>(i)] =
                    static_cast<Sint16>(std::lround(Limit(accumulator[static_cast<size_t>(i)]) * 32767.0f));
            }
        }
    }
};

namespace {

// SDL2_mixer's music hook fills the stream before its own channels are added (we use none of those).
void SDLCALL MixHook(void* userData, Uint8* stream, int bytes) {
    auto& state = *static_cast<MixerDevice::State*>(userData);
    // One stereo frame is two Sint16 values, 4 bytes, so 4096 bytes make 1024 frames.
    state.Mix(reinterpret_cast<Sint16*>(stream), bytes / static_cast<int>(sizeof(Sint16) * kOutputChannels));
}

} // namespace

std::unique_ptr<MixerDevice> MixerDevice::Open(const MixerSettings& settings, std::string& error) {
    ENGINE_ASSERT(settings.channels > 0 && settings.sampleRate > 0 && settings.bufferFrames > 0,
                  "mixer settings must be positive");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio did not start: ") + SDL_GetError();
        return nullptr;
    }
    // No format changes allowed: SDL converts for the hardware, and our mix stays 16-bit stereo.
    if (Mix_OpenAudioDevice(settings.sampleRate, AUDIO_S16SYS, kOutputChannels, settings.bufferFrames,
                            nullptr, 0) != 0) {
        error = std::string("no audio output: ") + Mix_GetError();
        // Balances the SDL_InitSubSystem above, since no device will exist whose destructor could
        // do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->sampleRate = settings.sampleRate;
    state->channels = settings.channels;
    state->voices.resize(static_cast<size_t>(settings.channels + kMusicChannels));
    state->accumulator.resize(static_cast<size_t>(std::max(settings.bufferFrames, 4096) * kOutputChannels));
    Mix_AllocateChannels(0);
    // Hooked last, because the audio thread may call Mix from here on and needs the voices and
    // accumulator at full size. Moving the unique_ptr afterwards leaves the State at the same
    // address.
    Mix_HookMusic(MixHook, state.get());
    return std::unique_ptr<MixerDevice>(new MixerDevice(std::move(state)));
}

MixerDevice::MixerDevice(std::unique_ptr<State> state)
    : mState(std::move(state)) {}

MixerDevice::~MixerDevice() {
    // Unhook before closing: the callback uses mState, which is destroyed after this body.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Counts effect channels alone; the music channels follow them, from this index upward.
int MixerDevice::channelCount() const {
    return mState->channels;
}

int MixerDevice::sampleRate() const {
    return mState->sampleRate;
}

uint64_t MixerDevice::droppedCommands() const {
    return mState->dropped.load(std::memory_order_relaxed);
}

void MixerDevice::Start(int channel, const AudioClip& clip, const ChannelMix& mix, bool loop,
                        double startFrame, float fadeInSeconds) {
    ENGINE_ASSERT(channel >= 0 && channel < mState->channels + kMusicChannels, "mixer channel out of range");
    Command command;
    command.type = CommandType::Start;
    command.channel = channel;
    command.clip = &clip;
    command.mix = mix;
    command.loop = loop;
    // A negative position would index before the clip's first sample.
    command.startFrame = std::max(0.0, startFrame);
    command.fadeSeconds = fadeInSeconds;
    mState->Push(command);
}

void MixerDevice::Set(int channel, const ChannelMix& mix) {
    ENGINE_ASSERT(channel >= 0 && channel < mState->channels + kMusicChannels, "mixer channel out of range");
    Command command;
    command.type = CommandType::Set;
    command.channel = channel;
    command.mix = mix;
    mState->Push(command);
}

void MixerDevice::Stop(int channel, float fadeSeconds) {
    ENGINE_ASSERT(channel >= 0 && channel < mState->channels + kMusicChannels, "mixer channel out of range");
    Command command;
    command.type = CommandType::Stop;
    command.channel = channel;
    command.fadeSeconds = fadeSeconds;
    mState->Push(command);
}

} // namespace engine::sdl_mixer
