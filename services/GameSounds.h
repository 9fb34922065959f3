// services/GameSounds.h: what the game's events sound like: the sound bank in the audio facility, the
// settings (effects and music switches, a volume) applied every frame, and one call per event.
//
// Event sites call GameSounds::Of(runtime).Play(Cue::...), with the world position where there is one;
// guns keep a SprayLoop; scenes pick their music with a BackgroundMusic component. Every button click
// sounds through the UI's click event, without any button knowing.
#pragma once

#include "engine/audio.h"
#include "engine/scene_runtime.h"

#include "services/SoundBank.h"

#include <array>
#include <optional>

class GameSounds final : public engine::Facility, public engine::FrameHooks {
public:
    // Settings are read before the game's components run.
    static constexpr int kHookOrder = -10;
    // How far from the camera a sound stays at full level, and where it is gone (world units).
    static constexpr float kFullLevelDistance = 18.0f;
    static constexpr float kSilentDistance = 90.0f;

    explicit GameSounds(engine::SceneRuntime& runtime);
    ~GameSounds() override;
    static GameSounds& Of(engine::SceneRuntime& runtime) { return runtime.Get<GameSounds>(); }

    void Play(Cue cue, std::optional<glm::vec3> at = std::nullopt);
    void PlayMusic(Track track);
    engine::Audio& audio() { return mAudio; }
    engine::SoundId spray() const { return mSpray; }

    // Reads the switches and the volume into the bus gains.
    void ApplySettings();
    void BeginFrame() override { ApplySettings(); }

private:
    engine::SceneRuntime& mRuntime;
    engine::Audio& mAudio;
    std::array<engine::SoundId, kCueCount> mCueSounds{};
    engine::SoundId mSpray = engine::kNoSound;
    std::array<engine::SoundId, 2> mTracks{};
};

// A gun's running water. Follow it every frame from the gun's Update; it starts and stops the loop itself.
class SprayLoop {
public:
    // `strength` 1 is a fresh fighter; above it the gun has grown, so the water is louder and deeper.
    void Follow(engine::SceneRuntime& runtime, bool spraying, const glm::vec3& at, float strength,
                bool player);
    void Stop(engine::SceneRuntime& runtime);
    engine::VoiceId voice() const { return mVoice; }

private:
    engine::VoiceId mVoice;
};
