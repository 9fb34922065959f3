// engine/audio.h: sound effects and music: clips, voices with priorities and a channel limit, distance
// attenuation and stereo pan from a listener, music with cross-fade, pause, and the device that plays them.
//
// Sections: Clip · Play settings · Device · Headless device · Audio.
//
// Call order. The program installs a device (engine/sdl_mixer opens SDL2_mixer) with
// runtime.Get<Audio>().SetDevice(...); without one the facility keeps the headless device, which plays
// nothing and remembers what its channels would play (tests, the scenario driver). Clips are registered
// once (Register) and played by id; Play returns a VoiceId that stays valid until the voice ends or is
// stopped (a stale id is ignored by every call, so a component may keep one across frames).
//
// Voices and channels. Play makes a voice; once per frame (the AfterUpdate hook) the facility gives the
// device's channels to the voices that matter most: higher priority first, then the louder (after
// distance). A voice without a channel stays virtual: it keeps its place in time and can win a channel
// back. PlaySettings::maxAudible caps how many voices of one clip are heard at once (a lobby of guns), and a
// clip started again within retriggerSeconds of its last start is dropped.
//
// Listener. Each frame the listener follows the main camera (Camera::main) when there is one; SetListener
// places it by hand. Positioned world voices fade with distance (DistanceModel) and pan left and right.
//
// Pause. Focus loss (SceneRuntime::applicationPaused) pauses every voice and the music. A time scale of 0
// pauses world voices only: interface clicks and the music go on.
//
// Threads. Every call is main-thread only. Devices mix elsewhere (SDL's audio thread); the facility hands
// them commands and never waits for them. A steady frame allocates nothing here.
//
// Units: seconds, world units for distances, gains as linear factors (1 = as recorded), pan −1 (left) to
// 1 (right), pitch as a playback-rate factor (2 = an octave up, twice as fast).
#pragma once

#include "engine/scene_runtime.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// ------------------------------------------------------------------------------------------------- Clip

// Immutable sample data: frames of `channels` (1 or 2) interleaved floats in −1..1.
class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    const std::string& name() const { return mName; }
    int sampleRate() const { return mSampleRate; }
    int channels() const { return mChannels; }
    int64_t frames() const { return static_cast<int64_t>(mSamples.size()) / mChannels; }
    double seconds() const { return static_cast<double>(frames()) / mSampleRate; }
    std::span<const float> samples() const { return mSamples; }

private:
    std::string mName;
    int mSampleRate;
    int mChannels;
    std::vector<float> mSamples;
};

// ---------------------------------------------------------------------------------------- Play settings

// World voices pause at time scale 0; Ui voices only with the application. Music has its own calls.
enum class AudioBus : uint8_t { World, Ui, Music };
inline constexpr size_t kAudioBusCount = 3;

struct PlaySettings {
    float volume = 1.0f;
    float pitch = 1.0f;
    int priority = 0; // higher keeps its channel when there are too few
    bool loop = false;
    AudioBus bus = AudioBus::World;
    std::optional<glm::vec3> position; // world position; none: heard as is, centred
    int maxAudible = 0;                // voices of this clip heard at once; 0: no cap
    float retriggerSeconds = 0.0f;     // a start this soon after the clip's last start is dropped
};

// Gain over distance d from the listener: 1 up to referenceDistance, then
// referenceDistance / (referenceDistance + rolloff · (d − referenceDistance)), and 0 beyond maxDistance.
struct DistanceModel {
    float referenceDistance = 10.0f;
    float maxDistance = 100.0f;
    float rolloff = 1.0f;
    // How far to the side a sound pans at most (1: one ear only).
    float panWidth = 0.8f;
};

using SoundId = uint16_t;
inline constexpr SoundId kNoSound = 0xFFFF;

struct VoiceId {
    uint32_t value = 0; // 0: no voice
    explicit operator bool() const { return value != 0; }
    bool operator==(const VoiceId&) const = default;
};

// -------------------------------------------------------------------------------------------- Device

// What one channel plays right now. Gain and pan changes glide over rampSeconds so they never click.
struct ChannelMix {
    float gain = 1.0f;
    float pan = 0.0f;
    float pitch = 1.0f;
    float rampSeconds = 0.03f;
    bool paused = false;
};

// A backend. Channel indices run 0..channelCount()-1 for effects; the two after them carry the music.
// Clips handed to Start outlive the device (the facility owns them and closes the device first).
class AudioDevice {
public:
    static constexpr int kMusicChannels = 2;

    virtual ~AudioDevice() = default;
    virtual int channelCount() const = 0;
    // Starts `clip` on a channel from `startFrame`, fading in over fadeInSeconds (0: at once).
    virtual void Start(int channel, const AudioClip& clip, const ChannelMix& mix, bool loop,
                       double startFrame, float fadeInSeconds) = 0;
    virtual void Set(int channel, const ChannelMix& mix) = 0;
    // Fades out over fadeSeconds, then the channel is free.
    virtual void Stop(int channel, float fadeSeconds) = 0;
};

// ------------------------------------------------------------------------------------- Headless device

// Plays nothing and keeps what each channel would play, so tests can see the mix.
class HeadlessAudioDevice final : public AudioDevice {
public:
    struct Channel {
        const AudioClip* clip = nullptr; // null: free
        ChannelMix mix;
        bool loop = false;
    };
    static constexpr int kDefaultChannels = 16;

    explicit HeadlessAudioDevice(int channels = kDefaultChannels);
    int channelCount() const override { return mChannelCount; }
    void Start(int channel, const AudioClip& clip, const ChannelMix& mix, bool loop, double startFrame,
               float fadeInSeconds) override;
    void Set(int channel, const ChannelMix& mix) override;
    void Stop(int channel, float fadeSeconds) override;

    const Channel& channel(int index) const { return mChannels.at(static_cast<size_t>(index)); }
    // Effect channels playing, and those playing `clip` (by name).
    int busyChannels() const;
    int channelsPlaying(std::string_view clip) const;

private:
    int mChannelCount;
    std::vector<Channel> mChannels;
};

// ---------------------------------------------------------------------------------------------- Audio

class Audio final : public Facility, public FrameHooks {
public:
    // After the game's Update and the UI's hooks, so this frame's starts are heard this frame.
    static constexpr int kHookOrder = 300;
    static constexpr int kMaxVoices = 64;
    static constexpr size_t kStartLogSize = 256;

    explicit Audio(SceneRuntime& runtime);
    ~Audio() override;

    // Replaces the device (null: back to a headless one). Voices and music carry over.
    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *mDevice; }

    // Registering a name again replaces nothing and returns the first id.
    SoundId Register(std::shared_ptr<const AudioClip> clip);
    SoundId Find(std::string_view name) const;
    const AudioClip* Clip(SoundId id) const;

    // An invalid id or a dropped retrigger returns no voice.
    VoiceId Play(SoundId sound, const PlaySettings& play);
    void Stop(VoiceId voice);
    bool Playing(VoiceId voice) const;
    // For loops that follow their source: volume and pitch replace those it was started with; position moves
    // it.
    void SetVolume(VoiceId voice, float volume);
    void SetPitch(VoiceId voice, float pitch);
    void SetPosition(VoiceId voice, const glm::vec3& position);
    // Stops every effect voice (a scene change).
    void StopAll();

    // Cross-fades to `music` (looped) over fadeSeconds; the same track again changes nothing; kNoSound
    // fades the music out.
    void PlayMusic(SoundId music, float fadeSeconds);
    // The track asked for, whether or not its bus is audible.
    SoundId music() const { return mMusic; }

    // 0 silences a bus; its voices keep running, so turning it back on resumes them.
    void SetBusGain(AudioBus bus, float gain);
    float busGain(AudioBus bus) const { return mBusGain[static_cast<size_t>(bus)]; }
    void SetDistanceModel(const DistanceModel& model) { mDistance = model; }
    void SetListener(const glm::vec3& position, const glm::vec3& right);

    // Every sound started so far, in order: `cursor` (start at 0) is moved past the ones passed to `fn`.
    // Only the last kStartLogSize are kept.
    template <class Fn>
    void ForEachStartSince(uint64_t& cursor, Fn&& fn) const {
        if (mStarts - cursor > kStartLogSize) {
            cursor = mStarts - kStartLogSize;
        }
        for (; cursor < mStarts; ++cursor) {
            fn(*Clip(mStartLog[cursor % kStartLogSize]));
        }
    }
    // Voices alive (audible or virtual), and those holding a channel.
    int voiceCount() const;
    int audibleVoiceCount() const;

    // The mix of this frame: channels to voices, gains and pans to the device (the AfterUpdate hook).
    void AfterUpdate() override;
    void SceneUnloading() override { StopAll(); }

private:
    struct Voice {
        uint32_t generation = 0;
        bool alive = false;
        SoundId sound = kNoSound;
        PlaySettings play;
        double frame = 0.0; // play position, in the clip's frames
        float gain = 0.0f;  // after bus and distance, this frame
        float pan = 0.0f;
        int channel = -1;
        bool fresh = true; // started this frame: heard from its first sample
        ChannelMix sent;
    };
    struct Sound {
        std::shared_ptr<const AudioClip> clip;
        double lastStart = -1e9;
    };
    struct MusicChannel {
        SoundId sound = kNoSound;
        float sentGain = -1.0f;
        bool sentPaused = false;
    };

    Voice* Resolve(VoiceId id);
    const Voice* Resolve(VoiceId id) const;
    void End(Voice& voice);
    void FollowCamera();
    void Advance(float seconds, bool worldPaused, bool uiPaused);
    void Weigh(Voice& voice) const;
    void AssignChannels(bool worldPaused, bool uiPaused);
    void MixMusic(bool paused);
    void RestartChannels();

    SceneRuntime& mRuntime;
    std::unique_ptr<AudioDevice> mDevice;
    std::vector<Sound> mSounds;
    std::array<Voice, kMaxVoices> mVoices{};
    std::array<int, kMaxVoices> mOrder{};
    std::vector<int> mChannelOwner; // voice index per effect channel, -1 free
    std::array<SoundId, kStartLogSize> mStartLog{};
    uint64_t mStarts = 0;
    std::array<float, kAudioBusCount> mBusGain{1.0f, 1.0f, 1.0f};
    DistanceModel mDistance;
    glm::vec3 mListener{0.0f};
    glm::vec3 mListenerRight{1.0f, 0.0f, 0.0f};
    double mClock = 0.0; // unpaused real seconds, for retriggers
    SoundId mMusic = kNoSound;
    float mMusicFade = 0.0f;
    std::array<MusicChannel, AudioDevice::kMusicChannels> mMusicChannels{};
    int mMusicCurrent = 0; // which music channel holds mMusic
};

} // namespace engine
