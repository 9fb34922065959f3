// engine/sdl_mixer/mixer_device.h: the audio device on SDL2_mixer. SDL's audio thread mixes every channel
// (resampling for pitch, gain and pan ramps, a limiter so a crowd never clips); the game thread only
// queues commands into a fixed ring that the audio thread drains at the start of each buffer, so no call
// waits for the audio thread and none allocates.
//
// One device per process (SDL2_mixer keeps one output). SDL_AUDIODRIVER picks SDL's driver as usual;
// "disk" writes the output to SDL_DISKAUDIOFILE as raw 16-bit stereo at sampleRate.
#pragma once

#include "engine/audio.h"

#include <memory>
#include <string>

namespace engine::sdl_mixer {

struct MixerSettings {
    int sampleRate = 44100;
    int bufferFrames = 1024;
    int channels = 20; // effect channels; the music has two more
};

class MixerDevice final : public AudioDevice {
public:
    // Opens SDL's audio and the mixer; null, with `error` set, where there is no audio output.
    static std::unique_ptr<MixerDevice> Open(const MixerSettings& settings, std::string& error);
    ~MixerDevice() override;
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    int channelCount() const override;
    void Start(int channel, const AudioClip& clip, const ChannelMix& mix, bool loop, double startFrame,
               float fadeInSeconds) override;
    void Set(int channel, const ChannelMix& mix) override;
    void Stop(int channel, float fadeSeconds) override;

    int sampleRate() const;
    // Commands lost because the ring was full (the audio thread stalled).
    uint64_t droppedCommands() const;

    struct State;

private:
    explicit MixerDevice(std::unique_ptr<State> state);
    std::unique_ptr<State> mState;
};

} // namespace engine::sdl_mixer
