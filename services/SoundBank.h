// services/SoundBank.h: every sound and music loop of the game, synthesized from short recipes at start-up
// (nothing is recorded or downloaded), and what each game event plays.
//
// The clips are made once per process, on first use, and shared by every runtime. Levels: each effect is
// normalised to a peak of kEffectPeak and each music loop to kMusicPeak, so the cue volumes below are the
// whole mix plan.
#pragma once

#include "engine/audio.h"

#include <cstdint>
#include <memory>
#include <span>

// The events that make a sound.
enum class Cue : uint8_t {
    Hit,            // water hits a fighter
    KnockOut,       // a bot is out, not by the player
    PlayerKnockOut, // the player scores
    Fall,           // a bot falls off
    PlayerFall,     // the player falls off
    CountdownBeep,  // 3, 2
    Go,
    Pickup,
    BoosterEnd,
    MadnessStart,
    MadnessEnd,
    Win,
    Lose,
    MedalAdvance,
    Click,
    Reward, // the rewarded clip paid out
    Count
};
inline constexpr size_t kCueCount = static_cast<size_t>(Cue::Count);

enum class Track : uint8_t { Menu, Match };

struct CueSound {
    Cue cue;
    const char* clip;
    float volume;
    int priority;
    engine::AudioBus bus;
    float retriggerSeconds;
    int maxAudible;
};

namespace sound_bank {

inline constexpr int kSampleRate = 44100;
inline constexpr float kEffectPeak = 0.7f;
inline constexpr float kMusicPeak = 0.5f;
inline constexpr const char* kSprayClip = "spray";
inline constexpr const char* kMenuMusic = "menuMusic";
inline constexpr const char* kMatchMusic = "matchMusic";

// One row per cue, in Cue order.
std::span<const CueSound> Cues();
const CueSound& For(Cue cue);
const char* TrackClip(Track track);

// Every clip: the cues', the spray loop and the music. Made on the first call.
std::span<const std::shared_ptr<const engine::AudioClip>> Clips();

} // namespace sound_bank
