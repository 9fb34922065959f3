// tests/engine/AudioTest.cpp: the audio facility through the headless device (channels, caps, pause,
// distance and pan) and the SDL2_mixer device through SDL's disk driver (real samples reach the output).
#include "engine/audio.h"

#include "engine/sdl_mixer/mixer_device.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

// Checks audio at two levels. The fixture tests play sounds through the Audio facility, step
// frames so it can hand voices to a four-channel headless device, then read that device's channels
// to see who is heard and how. The last test skips the facility and starts clips directly on the
// mixer device, then measures the samples written to a file. Both use this helper's clips: a mono
// 440 Hz sine at 44100 samples a second whose peak is the given level, so 0.5 s makes 22050
// samples.
std::shared_ptr<const engine::AudioClip> Tone(const char* name, float seconds, float level = 0.5f) {
    std::vector<float> samples(static_cast<size_t>(seconds * 44100.0f));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = level * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / 44100.0f);
    }
    return std::make_shared<const engine::AudioClip>(name, 44100, 1, std::move(samples));
}

struct AudioFixture : ::testing::Test {
    engine::SceneRuntime runtime;
    // Bound from runtime during construction, so runtime must stay declared above it.
    engine::Audio& audio = runtime.Get<engine::Audio>();
    engine::HeadlessAudioDevice* device = nullptr;
    void SetUp() override {
        auto headless = std::make_unique<engine::HeadlessAudioDevice>(4);
        // The raw pointer is taken before ownership moves to the facility; it stays usable as long
        // as the facility keeps this device.
        device = headless.get();
        audio.SetDevice(std::move(headless));
    }
    // Advances in steps of 1/60 s, so 60 frames are one second of sound.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime.Frame(1.0f / 60.0f);
        }
    }
};

TEST_F(AudioFixture, ChannelsGoToPriorityThenLoudnessAndACapLimitsOneClip) {
    const engine::SoundId gun = audio.Register(Tone("gun", 1.0f));
    const engine::SoundId beep = audio.Register(Tone("beep", 1.0f));
    engine::PlaySettings loop;
    loop.loop = true;
    loop.maxAudible = 2;
    for (int i = 0; i < 10; ++i) {
        // The volumes run from 0.1 to 0.55 in steps of 0.05, so the two loudest are 0.5 and 0.55.
        // That is where the 0.499 floor at the end comes from.
        loop.volume = 0.1f + 0.05f * static_cast<float>(i);
        audio.Play(gun, loop);
    }
    Frames(1);
    EXPECT_EQ(audio.voiceCount(), 10);
    EXPECT_EQ(device->channelsPlaying("gun"), 2) << "ten guns, two heard";
    engine::PlaySettings important;
    important.priority = 5;
    // Quieter than the quietest gun, so loudness alone could not win the beeps a channel.
    important.volume = 0.05f;
    for (int i = 0; i < 4; ++i) {
        audio.Play(beep, important);
    }
    Frames(1);
    EXPECT_EQ(device->channelsPlaying("beep"), 4) << "priority wins over loudness";
    EXPECT_EQ(device->channelsPlaying("gun"), 0);
    // 70 frames are about 1.17 s, longer than the one-second beeps. The looping guns kept their
    // voices while unheard and can take channels again.
    Frames(70); // the beeps end; the loops come back
    EXPECT_EQ(device->channelsPlaying("gun"), 2);
    for (int channel = 0; channel < device->channelCount(); ++channel) {
        if (device->channel(channel).clip) {
            EXPECT_GE(device->channel(channel).mix.gain, 0.499f) << "the two loudest guns are the ones heard";
        }
    }
}

TEST_F(AudioFixture, TimeScaleZeroPausesTheWorldButNotTheInterfaceAndFocusLossPausesAll) {
    const engine::SoundId clip = audio.Register(Tone("clip", 5.0f));
    engine::PlaySettings world;
    engine::PlaySettings ui;
    ui.bus = engine::AudioBus::Ui;
    audio.Play(clip, world);
    audio.Play(clip, ui);
    audio.PlayMusic(clip, 0.0f);
    Frames(1);
    runtime.time.SetTimeScale(0.0f);
    Frames(1);
    // Channel 0 carries the world sound and channel 1 the interface sound, in the order they were
    // played. The index equal to channelCount(), one past the sound channels, is the music.
    EXPECT_TRUE(device->channel(0).mix.paused);
    EXPECT_FALSE(device->channel(1).mix.paused);
    EXPECT_FALSE(device->channel(device->channelCount()).mix.paused) << "the music goes on";
    runtime.SetApplicationPaused(true);
    Frames(1);
    EXPECT_TRUE(device->channel(1).mix.paused);
    EXPECT_TRUE(device->channel(device->channelCount()).mix.paused);
    runtime.SetApplicationPaused(false);
    runtime.time.SetTimeScale(1.0f);
    Frames(1);
    EXPECT_FALSE(device->channel(0).mix.paused);
}

TEST_F(AudioFixture, DistanceLowersAndTheSideSetsThePan) {
    const engine::SoundId clip = audio.Register(Tone("clip", 5.0f));
    // The cases show how the model works: full gain up to distance 10, then 10 divided by the
    // distance (10/30 = 1/3, 10/20 = 0.5), and nothing at 200, past the limit of 100. A sound
    // straight to one side pans by 0.8.
    audio.SetDistanceModel({10.0f, 100.0f, 1.0f, 0.8f});
    audio.SetListener(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    struct Case {
        glm::vec3 at;
        float gain;
        float pan;
    };
    for (const Case c : {Case{{0.0f, 0.0f, 5.0f}, 1.0f, 0.0f}, Case{{30.0f, 0.0f, 0.0f}, 1.0f / 3.0f, 0.8f},
                         Case{{-20.0f, 0.0f, 0.0f}, 0.5f, -0.8f}, Case{{200.0f, 0.0f, 0.0f}, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.at.x);
        engine::PlaySettings play;
        play.position = c.at;
        const engine::VoiceId voice = audio.Play(clip, play);
        Frames(1);
        if (c.gain == 0.0f) {
            EXPECT_EQ(device->busyChannels(), 0) << "out of reach takes no channel";
        } else {
            EXPECT_NEAR(device->channel(0).mix.gain, c.gain, 0.01f);
            EXPECT_NEAR(device->channel(0).mix.pan, c.pan, 0.01f);
        }
        // Stopping the voice and running a frame frees channel 0, so the next case can be read
        // from the same channel.
        audio.Stop(voice);
        Frames(1);
    }
}

TEST(MixerDevice, TheDiskDriverReceivesRealSamplesNeitherSilentNorClipped) {
    test::TempDir dir;
    const std::string file = (dir / "out.raw").string();
    // SDL picks its driver and output file from these variables when audio starts, so both are set
    // before Open.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::string error;
    auto device = engine::sdl_mixer::MixerDevice::Open({}, error);
    ASSERT_TRUE(device) << error;
    const auto loud = Tone("loud", 0.5f, 0.9f);
    engine::ChannelMix mix;
    // Four loud voices together would pass full scale: the limiter keeps them under it.
    for (int channel = 0; channel < 4; ++channel) {
        device->Start(channel, *loud, mix, true, 0.0, 0.0f);
    }
    // The device plays in real time, so the test has to wait for output to pile up; the looping
    // clips keep sounding meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Closes the device before the file is read, so that nothing is still writing to it.
    device.reset();
    std::vector<int16_t> pcm;
    {
        std::ifstream again(file, std::ios::binary);
        int16_t s = 0;
        while (again.read(reinterpret_cast<char*>(&s), sizeof s)) {
            pcm.push_back(s);
        }
    }
    // Needs 11025 values at least, and stops the test on an empty file before the division by the
    // size below.
    ASSERT_GT(pcm.size(), 44100u / 4) << "a quarter second or more reached the device";
    double sum = 0.0;
    int peak = 0;
    for (const int16_t s : pcm) {
        sum += static_cast<double>(s) * s;
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    const double rms = std::sqrt(sum / static_cast<double>(pcm.size())) / 32768.0;
    EXPECT_GT(rms, 0.2) << "not silent";
    EXPECT_LT(peak, 32767) << "not clipped";
}

} // namespace
