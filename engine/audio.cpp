// engine/audio.cpp: voices to channels, distance and pan, music fades, and the headless device.
#include "engine/audio.h"

#include "engine/assert.h"
#include "engine/render.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Long enough to avoid the click of a waveform cut mid-swing, short enough to sound immediate.
constexpr float kStopFadeSeconds = 0.02f;
// Gains below this are not worth a channel.
constexpr float kInaudible = 1e-4f;
// A change smaller than this is not sent again: the device would not make it heard.
constexpr float kGainEpsilon = 0.004f;
constexpr float kPanEpsilon = 0.01f;
constexpr float kPitchEpsilon = 0.002f;
constexpr float kMinPitch = 0.125f;
constexpr float kMaxPitch = 8.0f;

// Packs a slot and its generation into one id: slot 3 in generation 2 gives (2 << 8) | 4 = 516.
// The + 1 keeps the low byte above zero, so no voice ever gets the value 0 that means "no voice".
uint32_t VoiceValue(int index, uint32_t generation) {
    return (generation << 8) | static_cast<uint32_t>(index + 1);
}

// Applied before the callers clamp, because NaN compares false with everything and would pass
// straight through std::clamp.
float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// ------------------------------------------------------------------------------------------------- Clip

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : mName(std::move(name))
    , mSampleRate(sampleRate)
    , mChannels(channels)
    , mSamples(std::move(samples)) {
    ENGINE_ASSERT(sampleRate > 0, "a clip needs a positive sample rate");
    ENGINE_ASSERT(channels == 1 || channels == 2, "a clip is mono or stereo");
    // frames() divides the sample count by the channel count, so a stereo clip with an odd number
    // of samples would lose its last one.
    ENGINE_ASSERT(mSamples.size() % static_cast<size_t>(channels) == 0, "a clip holds whole frames");
}

// ------------------------------------------------------------------------------------- Headless device

HeadlessAudioDevice::HeadlessAudioDevice(int channels)
    : mChannelCount(channels)
    , mChannels(static_cast<size_t>(channels + kMusicChannels)) {
    ENGINE_ASSERT(channels > 0, "a device needs at least one channel");
}

void HeadlessAudioDevice::Start(int channel, const AudioClip& clip, const ChannelMix& mix, bool loop,
                                double startFrame, float fadeInSeconds) {
    (void)startFrame;
    (void)fadeInSeconds;
    // Replaces whatever the channel held. The bare clip pointer stays good because Audio keeps a
    // shared_ptr to each registered clip and removes none while it lives.
    mChannels.at(static_cast<size_t>(channel)) = Channel{&clip, mix, loop};
}

void HeadlessAudioDevice::Set(int channel, const ChannelMix& mix) {
    mChannels.at(static_cast<size_t>(channel)).mix = mix;
}

void HeadlessAudioDevice::Stop(int channel, float fadeSeconds) {
    (void)fadeSeconds;
    // There is no fade to wait for here, so the channel reads as free at once.
    mChannels.at(static_cast<size_t>(channel)) = Channel{};
}

int HeadlessAudioDevice::busyChannels() const {
    // The range ends at mChannelCount, which leaves the two music channels stored after it out of
    // the count.
    return static_cast<int>(std::count_if(mChannels.begin(), mChannels.begin() + mChannelCount,
                                          [](const Channel& c) { return c.clip != nullptr; }));
}

int HeadlessAudioDevice::channelsPlaying(std::string_view clip) const {
    return static_cast<int>(
        std::count_if(mChannels.begin(), mChannels.begin() + mChannelCount,
                      [&](const Channel& c) { return c.clip && c.clip->name() == clip; }));
}

// ---------------------------------------------------------------------------------------------- Audio

Audio::Audio(SceneRuntime& runtime)
    : mRuntime(runtime)
    , mDevice(std::make_unique<HeadlessAudioDevice>()) {
    mChannelOwner.assign(static_cast<size_t>(mDevice->channelCount()), -1);
    mSounds.reserve(64);
    runtime.AddHooks(*this, kHookOrder);
}

Audio::~Audio() {
    // Unhooked before anything is torn down, so no frame hook can run on a half-destroyed object.
    mRuntime.RemoveHooks(*this);
    // The device may still be reading clips on its own thread: it goes first.
    mDevice.reset();
}

void Audio::SetDevice(std::unique_ptr<AudioDevice> device) {
    mDevice = device ? std::move(device) : std::make_unique<HeadlessAudioDevice>();
    RestartChannels();
}

// Forgets the channel bookkeeping without calling Stop, since the device that had those channels
// is gone. Voices keep their play position, so the next AssignChannels starts the heard ones from
// there; MixMusic starts the wanted track again from its first frame.
void Audio::RestartChannels() {
    mChannelOwner.assign(static_cast<size_t>(mDevice->channelCount()), -1);
    for (Voice& voice : mVoices) {
        voice.channel = -1;
    }
    for (MusicChannel& channel : mMusicChannels) {
        channel = MusicChannel{};
    }
}

// An id is an index into mSounds, which only grows, so ids stay valid for the life of this object.
// When the name is already taken, the clip passed in is not kept.
SoundId Audio::Register(std::shared_ptr<const AudioClip> clip) {
    ENGINE_ASSERT(clip != nullptr, "register a clip, not null");
    if (const SoundId existing = Find(clip->name()); existing != kNoSound) {
        return existing;
    }
    // 0xFFFF is reserved for kNoSound, so the highest id handed out is 65534.
    ENGINE_ASSERT(mSounds.size() < kNoSound, "too many sounds");
    mSounds.push_back(Sound{std::move(clip)});
    return static_cast<SoundId>(mSounds.size() - 1);
}

SoundId Audio::Find(std::string_view name) const {
    for (size_t i = 0; i < mSounds.size(); ++i) {
        if (mSounds[i].clip->name() == name) {
            return static_cast<SoundId>(i);
        }
    }
    return kNoSound;
}

const AudioClip* Audio::Clip(SoundId id) const {
    // kNoSound fails this test too, because Register keeps the size at 65535 or below.
    return id < mSounds.size() ? mSounds[id].clip.get() : nullptr;
}

Audio::Voice* Audio::Resolve(VoiceId id) {
    return const_cast<Voice*>(std::as_const(*this).Resolve(id));
}

const Audio::Voice* Audio::Resolve(VoiceId id) const {
    // Undoes VoiceValue: the low byte is slot + 1, so 0 covers the empty id and anything above
    // kMaxVoices cannot index the array.
    const uint32_t slot = id.value & 0xFFu;
    if (slot == 0 || slot > kMaxVoices) {
        return nullptr;
    }
    // A slot is reused by later voices, so being alive is not enough: the generation must match
    // too, or an old id would steer its successor.
    const Voice& voice = mVoices[slot - 1];
    return voice.alive && VoiceValue(static_cast<int>(slot - 1), voice.generation) == id.value ? &voice
                                                                                               : nullptr;
}

// Only records the voice; the device hears of it when the next AssignChannels grants it a channel.
// Returns an empty id for an unknown sound, the Music bus, a retrigger that comes too soon, or a
// full table with nothing to evict.
VoiceId Audio::Play(SoundId sound, const PlaySettings& play) {
    if (sound >= mSounds.size() || play.bus == AudioBus::Music) {
        return {};
    }
    Sound& entry = mSounds[sound];
    // mClock moves once per frame, so two starts in the same frame are 0 seconds apart and any
    // positive window drops the second. The initial lastStart of -1e9 lets a first start through.
    if (play.retriggerSeconds > 0.0f && mClock - entry.lastStart < play.retriggerSeconds) {
        return {};
    }
    // A free slot, else the least important one-shot, if it matters less than this one.
    int slot = -1;
    for (int i = 0; i < kMaxVoices && slot < 0; ++i) {
        if (!mVoices[static_cast<size_t>(i)].alive) {
            slot = i;
        }
    }
    if (slot < 0) {
        for (int i = 0; i < kMaxVoices; ++i) {
            const Voice& v = mVoices[static_cast<size_t>(i)];
            // Loops are never evicted, while a one-shot of equal priority can be. The strict
            // comparison in the second half keeps the lowest slot among equals.
            if (!v.play.loop && v.play.priority <= play.priority &&
                (slot < 0 || v.play.priority < mVoices[static_cast<size_t>(slot)].play.priority)) {
                slot = i;
            }
        }
        if (slot < 0) {
            return {};
        }
        // The evicted voice must give back its channel before its slot is overwritten, or
        // mChannelOwner would go on naming a slot that no longer knows about that channel.
        End(mVoices[static_cast<size_t>(slot)]);
    }
    Voice& voice = mVoices[static_cast<size_t>(slot)];
    // Read before the slot is reset below, as the count must survive from voice to voice. It is
    // held to the 24 bits that VoiceValue has room for, and wraps from 0xFFFFFF to 1.
    const uint32_t generation = (voice.generation + 1) & 0xFFFFFFu;
    voice = Voice{};
    voice.generation = generation == 0 ? 1 : generation;
    voice.alive = true;
    voice.sound = sound;
    voice.play = play;
    voice.play.volume = std::max(0.0f, Finite(play.volume, 0.0f));
    voice.play.pitch = std::clamp(Finite(play.pitch, 1.0f), kMinPitch, kMaxPitch);
    entry.lastStart = mClock;
    // A ring indexed by the running total: start number 256 overwrites entry 0, and
    // ForEachStartSince uses the same modulo to read it back.
    mStartLog[mStarts % kStartLogSize] = sound;
    ++mStarts;
    return VoiceId{VoiceValue(slot, voice.generation)};
}

// Leaves the generation alone, so ids of this voice fail in Resolve through the alive flag now and
// through the generation once Play reuses the slot.
void Audio::End(Voice& voice) {
    if (voice.channel >= 0) {
        mDevice->Stop(voice.channel, kStopFadeSeconds);
        mChannelOwner[static_cast<size_t>(voice.channel)] = -1;
    }
    voice.channel = -1;
    voice.alive = false;
}

void Audio::Stop(VoiceId id) {
    if (Voice* voice = Resolve(id)) {
        End(*voice);
    }
}

bool Audio::Playing(VoiceId id) const {
    return Resolve(id) != nullptr;
}

void Audio::SetVolume(VoiceId id, float volume) {
    if (Voice* voice = Resolve(id)) {
        // Nothing is sent from here; the next AssignChannels weighs the voice with the new value
        // and passes it on if it changed enough.
        voice->play.volume = std::max(0.0f, Finite(volume, 0.0f));
    }
}

void Audio::SetPitch(VoiceId id, float pitch) {
    if (Voice* voice = Resolve(id)) {
        voice->play.pitch = std::clamp(Finite(pitch, 1.0f), kMinPitch, kMaxPitch);
    }
}

void Audio::SetPosition(VoiceId id, const glm::vec3& position) {
    if (Voice* voice = Resolve(id)) {
        // This also turns a voice started without a position into a positioned one, with distance
        // and pan from the next mix on.
        voice->play.position = position;
    }
}

void Audio::StopAll() {
    for (Voice& voice : mVoices) {
        if (voice.alive) {
            End(voice);
        }
    }
}

// Records the wish and fades out the old track; MixMusic starts the new one in the next
// AfterUpdate. kNoSound passes the range check on purpose, as the request for silence.
void Audio::PlayMusic(SoundId music, float fadeSeconds) {
    if (music != kNoSound && music >= mSounds.size()) {
        return;
    }
    if (music == mMusic) {
        return;
    }
    mMusic = music;
    mMusicFade = std::max(0.0f, Finite(fadeSeconds, 0.0f));
    MusicChannel& current = mMusicChannels[static_cast<size_t>(mMusicCurrent)];
    // The new track moves to the other music channel so the old one can fade out underneath it:
    // with 16 effect channels, from 16 to 17. If nothing was started yet, as after two calls in
    // one frame, the same channel is used.
    if (current.sound != kNoSound) {
        mDevice->Stop(mDevice->channelCount() + mMusicCurrent, mMusicFade);
        current = MusicChannel{};
        mMusicCurrent = 1 - mMusicCurrent;
    }
}

void Audio::SetBusGain(AudioBus bus, float gain) {
    // A bus can only attenuate: gains above 1 become 1, and a value that is not finite silences
    // it.
    mBusGain[static_cast<size_t>(bus)] = std::clamp(Finite(gain, 0.0f), 0.0f, 1.0f);
}

void Audio::SetListener(const glm::vec3& position, const glm::vec3& right) {
    mListener = position;
    // The pan in Weigh needs a unit vector; a near-zero one has no direction and falls back to +X
    // instead of being divided by its length.
    const float length = glm::length(right);
    mListenerRight = length > 1e-6f ? right / length : glm::vec3(1.0f, 0.0f, 0.0f);
}

int Audio::voiceCount() const {
    return static_cast<int>(
        std::count_if(mVoices.begin(), mVoices.end(), [](const Voice& v) { return v.alive; }));
}

int Audio::audibleVoiceCount() const {
    return static_cast<int>(
        std::count_if(mChannelOwner.begin(), mChannelOwner.end(), [](int owner) { return owner >= 0; }));
}

void Audio::FollowCamera() {
    // Without a main camera the listener stays where it was last put, which is what lets
    // SetListener place it by hand.
    if (const Camera* camera = Camera::main(mRuntime.scene)) {
        SetListener(camera->transform().position(), camera->transform().right());
    }
}

// Moves virtual voices as well as heard ones, so a voice that wins a channel later starts at the
// point it would have reached.
void Audio::Advance(float seconds, bool worldPaused, bool uiPaused) {
    for (Voice& voice : mVoices) {
        if (!voice.alive) {
            continue;
        }
        const bool paused = voice.play.bus == AudioBus::Ui ? uiPaused : worldPaused;
        // This frame's delta passed before a fresh voice existed, so its first advance is skipped.
        // The paused test comes first and short-circuits, so a voice started during a pause keeps
        // its flag until the pause ends.
        if (paused || std::exchange(voice.fresh, false)) {
            continue;
        }
        const AudioClip& clip = *mSounds[voice.sound].clip;
        // Pitch scales how fast the clip is consumed: 0.5 s at 48000 Hz and pitch 2 moves the
        // position by 48000 frames, one second of the clip.
        voice.frame += static_cast<double>(seconds) * clip.sampleRate() * voice.play.pitch;
        const auto frames = static_cast<double>(clip.frames());
        if (voice.frame < frames) {
            continue;
        }
        // A looping clip without frames ends like a one-shot, since fmod by zero would give NaN.
        // Otherwise the remainder is kept: position 1050 in a clip of 1000 frames becomes 50.
        if (voice.play.loop && frames > 0.0) {
            voice.frame = std::fmod(voice.frame, frames);
        } else {
            End(voice);
        }
    }
}

void Audio::Weigh(Voice& voice) const {
    float gain = voice.play.volume * mBusGain[static_cast<size_t>(voice.play.bus)];
    float pan = 0.0f;
    if (voice.play.position) {
        const glm::vec3 offset = *voice.play.position - mListener;
        const float distance = glm::length(offset);
        if (distance > mDistance.maxDistance) {
            gain = 0.0f;
        } else if (distance > mDistance.referenceDistance) {
            // With the default model, a source 30 units away gets 10 / (10 + 1 · 20), a third of
            // its gain.
            gain *=
                mDistance.referenceDistance /
                (mDistance.referenceDistance + mDistance.rolloff * (distance - mDistance.referenceDistance));
        }
        // Only the side-to-side part pans: a sound straight ahead or behind stays centred.
        const glm::vec3 flat =
            offset - glm::dot(offset, glm::vec3(0.0f, 1.0f, 0.0f)) * glm::vec3(0.0f, 1.0f, 0.0f);
        const float flatLength = glm::length(flat);
        // A source straight above, below or at the listener has no sideways direction, so it stays
        // centred and the division by zero is avoided.
        if (flatLength > 1e-4f) {
            pan = std::clamp(glm::dot(flat / flatLength, mListenerRight), -1.0f, 1.0f) * mDistance.panWidth;
        }
    }
    voice.gain = gain;
    voice.pan = pan;
}

// Weighs the live voices, ranks the audible ones, decides who is heard, then releases and starts
// channels to match. Runs after Advance, so voices that just ended no longer compete and start
// positions are current.
void Audio::AssignChannels(bool worldPaused, bool uiPaused) {
    int candidates = 0;
    for (int i = 0; i < kMaxVoices; ++i) {
        Voice& voice = mVoices[static_cast<size_t>(i)];
        if (!voice.alive) {
            continue;
        }
        Weigh(voice);
        // Voices too quiet to hear drop out of the contest but stay alive, and return when their
        // gain rises.
        if (voice.gain > kInaudible) {
            mOrder[static_cast<size_t>(candidates++)] = i;
        }
    }
    const auto first = mOrder.begin();
    const auto last = mOrder.begin() + candidates;
    // Ties go to the voice that holds a channel already, then to the older slot, so nothing flickers.
    std::sort(first, last, [this](int a, int b) {
        const Voice& x = mVoices[static_cast<size_t>(a)];
        const Voice& y = mVoices[static_cast<size_t>(b)];
        if (x.play.priority != y.play.priority) {
            return x.play.priority > y.play.priority;
        }
        if (std::abs(x.gain - y.gain) > kGainEpsilon) {
            return x.gain > y.gain;
        }
        if ((x.channel >= 0) != (y.channel >= 0)) {
            return x.channel >= 0;
        }
        return a < b;
    });

    // Who is heard: the first channelCount() of the order, within each clip's cap.
    const int channels = mDevice->channelCount();
    std::array<bool, kMaxVoices> heard{};
    int granted = 0;
    for (auto it = first; it != last && granted < channels; ++it) {
        const Voice& voice = mVoices[static_cast<size_t>(*it)];
        // Counts the voices of the same clip granted so far. One over its cap is passed over
        // without using up a channel: with a cap of 2, the third voice of a clip leaves its place
        // to the next in the order.
        if (voice.play.maxAudible > 0) {
            int same = 0;
            for (auto before = first; before != it; ++before) {
                same += heard[static_cast<size_t>(*before)] &&
                        mVoices[static_cast<size_t>(*before)].sound == voice.sound;
            }
            if (same >= voice.play.maxAudible) {
                continue;
            }
        }
        heard[static_cast<size_t>(*it)] = true;
        ++granted;
    }

    // Channels of voices no longer heard are freed first, so the newly heard can take them.
    for (int i = 0; i < kMaxVoices; ++i) {
        Voice& voice = mVoices[static_cast<size_t>(i)];
        if (voice.channel >= 0 && (!voice.alive || !heard[static_cast<size_t>(i)])) {
            mDevice->Stop(voice.channel, kStopFadeSeconds);
            mChannelOwner[static_cast<size_t>(voice.channel)] = -1;
            voice.channel = -1;
        }
    }
    for (int i = 0; i < kMaxVoices; ++i) {
        if (!heard[static_cast<size_t>(i)]) {
            continue;
        }
        Voice& voice = mVoices[static_cast<size_t>(i)];
        ChannelMix mix;
        mix.gain = voice.gain;
        mix.pan = voice.pan;
        mix.pitch = voice.play.pitch;
        mix.paused = voice.play.bus == AudioBus::Ui ? uiPaused : worldPaused;
        if (voice.channel < 0) {
            const auto free = std::find(mChannelOwner.begin(), mChannelOwner.end(), -1);
            // Holds because at most channelCount() voices were granted and the loop above released
            // every channel whose voice is not among them.
            ENGINE_ASSERT(free != mChannelOwner.end(), "a heard voice finds a free channel");
            voice.channel = static_cast<int>(free - mChannelOwner.begin());
            *free = i;
            mDevice->Start(voice.channel, *mSounds[voice.sound].clip, mix, voice.play.loop, voice.frame,
                           0.0f);
            voice.sent = mix;
            continue;
        }
        const ChannelMix& sent = voice.sent;
        // Compared with what was last sent, not with the previous frame, so slow drift adds up: a
        // gain rising 0.001 a frame goes out after about five frames instead of never.
        if (std::abs(sent.gain - mix.gain) > kGainEpsilon || std::abs(sent.pan - mix.pan) > kPanEpsilon ||
            std::abs(sent.pitch - mix.pitch) > kPitchEpsilon || sent.paused != mix.paused) {
            mDevice->Set(voice.channel, mix);
            voice.sent = mix;
        }
    }
}

void Audio::MixMusic(bool paused) {
    const float gain = mBusGain[static_cast<size_t>(AudioBus::Music)];
    const bool wanted = mMusic != kNoSound && gain > kInaudible;
    MusicChannel& channel = mMusicChannels[static_cast<size_t>(mMusicCurrent)];
    const int index = mDevice->channelCount() + mMusicCurrent;
    ChannelMix mix;
    mix.gain = gain;
    mix.paused = paused;
    mix.rampSeconds = 0.1f;
    // Reached with a track still playing when the Music bus is turned down, as PlayMusic has
    // already cleared the channel for kNoSound. mMusic is kept, so raising the bus starts the
    // track again from frame 0.
    if (!wanted) {
        if (channel.sound != kNoSound) {
            mDevice->Stop(index, kStopFadeSeconds * 5.0f);
            channel = MusicChannel{};
        }
        return;
    }
    // True after PlayMusic chose a new track, after the bus was silent, and after a device change;
    // in each case the track fades in over the last requested time.
    if (channel.sound != mMusic) {
        mDevice->Start(index, *mSounds[mMusic].clip, mix, true, 0.0, mMusicFade);
        channel.sound = mMusic;
    } else if (std::abs(channel.sentGain - gain) > kGainEpsilon || channel.sentPaused != paused) {
        mDevice->Set(index, mix);
    }
    channel.sentGain = gain;
    channel.sentPaused = paused;
}

// The order matters: the listener moves before voices are weighed against it, and Advance ends
// finished voices before channels are shared out.
void Audio::AfterUpdate() {
    const bool appPaused = mRuntime.applicationPaused();
    const bool worldPaused = appPaused || mRuntime.time.timeScale() <= 0.0f;
    // Unscaled time keeps interface voices moving while the time scale is 0. During an application
    // pause the step is 0, so mClock stops and retrigger windows do not run out.
    const float seconds = appPaused ? 0.0f : std::max(0.0f, mRuntime.time.unscaledDeltaTime());
    mClock += seconds;
    FollowCamera();
    Advance(seconds, worldPaused, appPaused);
    AssignChannels(worldPaused, appPaused);
    MixMusic(appPaused);
}

} // namespace engine
