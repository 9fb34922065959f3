// services/GameSounds.cpp: cues to voices, settings to bus gains.
#include "services/GameSounds.h"

#include "engine/assert.h"
#include "engine/prefs.h"
#include "engine/ui.h"

#include "game/SavedProgress.h"

#include <algorithm>
#include <cmath>

namespace {

// Maps game cues, music tracks and spray loops to sounds in the engine's audio, and saved settings
// to bus gains. The GameSounds constructor registers the bank's clips and resolves their ids once,
// so Play and PlayMusic are plain array lookups. Its frame hook rereads the settings every frame,
// which is how a changed switch or volume takes effect without a notification. SprayLoop keeps one
// looping voice per gun and adjusts it while the gun sprays.
constexpr float kMusicFadeSeconds = 1.2f;
constexpr int kPlayerSprayPriority = 30;
constexpr int kBotSprayPriority = 10;
// The player and the nearest bots are heard spraying; a full lobby adds no roar.
constexpr int kSpraysHeard = 4;
constexpr float kPlayerSprayVolume = 0.45f;
constexpr float kBotSprayVolume = 0.3f;

// Looks up a registered clip by name; a bank row naming an unregistered clip trips the assert at
// construction rather than staying silent in play.
engine::SoundId Id(engine::Audio& audio, const char* name) {
    const engine::SoundId id = audio.Find(name);
    ENGINE_ASSERT(id != engine::kNoSound, "every sound of the bank is registered");
    return id;
}

} // namespace

GameSounds::GameSounds(engine::SceneRuntime& runtime)
    : mRuntime(runtime)
    , mAudio(runtime.Get<engine::Audio>()) {
    // Clips have to be registered before the lookups below, which search by name.
    for (const auto& clip : sound_bank::Clips()) {
        mAudio.Register(clip);
    }
    for (const CueSound& row : sound_bank::Cues()) {
        mCueSounds[static_cast<size_t>(row.cue)] = Id(mAudio, row.clip);
    }
    mSpray = Id(mAudio, sound_bank::kSprayClip);
    // PlayMusic indexes this array with the Track value, so the order here must match the enum's.
    mTracks = {Id(mAudio, sound_bank::kMenuMusic), Id(mAudio, sound_bank::kMatchMusic)};
    engine::DistanceModel distance;
    distance.referenceDistance = kFullLevelDistance;
    distance.maxDistance = kSilentDistance;
    mAudio.SetDistanceModel(distance);
    runtime.Get<engine::UiSystem>().onButtonClicked.AddListener([this] { Play(Cue::Click); });
    ApplySettings();
    runtime.AddHooks(*this, kHookOrder);
}

GameSounds::~GameSounds() {
    mRuntime.RemoveHooks(*this);
}

void GameSounds::ApplySettings() {
    // Without a preference store the bus gains stay as they are.
    if (!engine::PlayerPrefs::HasStore()) {
        return;
    }
    // A stored 250 clamps to 100 and gives gain 1.0; a stored 40 gives 0.4.
    const int percent =
        std::clamp(engine::PlayerPrefs::GetInt(keys::kSoundVolume, keys::kDefaultSoundVolume), 0, 100);
    const float volume = static_cast<float>(percent) / 100.0f;
    const bool sound = engine::PlayerPrefs::GetInt(keys::kSound, 1) == 1;
    const bool music = engine::PlayerPrefs::GetInt(keys::kMusic, 1) == 1;
    // World and Ui follow the sound switch, Music its own; the one volume scales all three. A
    // switch counts as on only when its stored value is exactly 1.
    mAudio.SetBusGain(engine::AudioBus::World, sound ? volume : 0.0f);
    mAudio.SetBusGain(engine::AudioBus::Ui, sound ? volume : 0.0f);
    mAudio.SetBusGain(engine::AudioBus::Music, music ? volume : 0.0f);
}

void GameSounds::Play(Cue cue, std::optional<glm::vec3> at) {
    const CueSound& row = sound_bank::For(cue);
    engine::PlaySettings play;
    play.volume = row.volume;
    play.priority = row.priority;
    play.bus = row.bus;
    play.retriggerSeconds = row.retriggerSeconds;
    play.maxAudible = row.maxAudible;
    play.position = at;
    mAudio.Play(mCueSounds[static_cast<size_t>(cue)], play);
}

void GameSounds::PlayMusic(Track track) {
    mAudio.PlayMusic(mTracks[static_cast<size_t>(track)], kMusicFadeSeconds);
}

void SprayLoop::Follow(engine::SceneRuntime& runtime, bool spraying, const glm::vec3& at, float strength,
                       bool player) {
    GameSounds& sounds = GameSounds::Of(runtime);
    engine::Audio& audio = sounds.audio();
    if (!spraying) {
        Stop(runtime);
        return;
    }
    // A strength that is below 1, infinite or not a number counts as 1, which keeps the logarithm
    // at zero or above.
    const float grown = std::max(1.0f, std::isfinite(strength) ? strength : 1.0f);
    // Each doubling of strength: a third of an octave lower and a little louder.
    const float pitch = std::max(0.6f, std::pow(2.0f, -std::log2(grown) / 3.0f));
    // Strength 2 gives pitch 0.79 and, for the player, 0.45 * 1.2 = 0.54. At strength 8 both
    // limits hold: pitch would be 0.5 but stops at 0.6, and the level factor reaches its cap of
    // 1.6.
    const float level =
        (player ? kPlayerSprayVolume : kBotSprayVolume) * std::min(1.6f, 1.0f + 0.2f * std::log2(grown));
    // Covers the first spraying frame and also a voice that has ended since; either way a new loop
    // starts with the current values, so no update is needed this frame.
    if (!audio.Playing(mVoice)) {
        engine::PlaySettings play;
        play.loop = true;
        play.volume = level;
        play.pitch = pitch;
        play.position = at;
        play.priority = player ? kPlayerSprayPriority : kBotSprayPriority;
        play.maxAudible = kSpraysHeard;
        mVoice = audio.Play(sounds.spray(), play);
        return;
    }
    audio.SetVolume(mVoice, level);
    audio.SetPitch(mVoice, pitch);
    audio.SetPosition(mVoice, at);
}

void SprayLoop::Stop(engine::SceneRuntime& runtime) {
    if (mVoice) {
        if (auto* audio = runtime.Find<engine::Audio>()) {
            audio->Stop(mVoice);
        }
        // Forgetting the voice makes a repeated Stop do nothing, as happens each frame a gun is
        // idle.
        mVoice = {};
    }
}
