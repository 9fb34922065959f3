// game/SavedProgress.h: every key the game keeps in the preference store, in one place.
//
// The store holds 32-bit ints and strings. Yes/no keys are ints tested for equality with 1, so any
// other value counts as no. A missing int reads 0 and a missing string "" unless the reader names
// another default.
#pragma once

namespace keys {

// Mode, level and navigation.
inline constexpr const char* kMode1Selected = "mode1Selected"; // int 0/1: classic mode chosen
inline constexpr const char* kMode2Selected = "mode2Selected"; // int 0/1: survive mode chosen
inline constexpr const char* kLevelClassic = "levelClassic";   // int ≥ 1: the next classic level
inline constexpr const char* kLevelSurvive = "levelSurvive";   // int ≥ 1: the next survive level
inline constexpr const char* kLevel = "level";                 // int: the loader scene's level (capped at 30)
inline constexpr const char* kNextLevel = "nextLevel"; // int 0/1: this arena was entered by "next level"
inline constexpr const char* kRestart = "restart";     // int 0/1: this arena was entered by restart
inline constexpr const char* kHomeButtonClicked =
    "homeButtonClicked"; // int 0/1: menu reached by the home button

// Match flow.
inline constexpr const char* kPlaying = "playing"; // int 0/1: the camera follows the player
// Credit keys: the decimal BotID of a bot, or "player" for the player, holds who hit it last: "player",
// a bot slot in decimal, "" or "333" (nobody). "player" is deleted at every match start.
inline constexpr const char* kPlayerCredit = "player";
inline constexpr const char* kNobody = "333";
inline constexpr const char* kKillCountFor15KillBooster = "killCountFor15KillBooster"; // int 0..15
// The player's knock-outs that charge madness in full.
inline constexpr int kFullMadnessCharge = 15;
inline constexpr const char* kKillCountForLeaderboard = "killCountForLeaderboard"; // int ≥ 0
inline constexpr const char* kSpeedBoosterCount =
    "speedBoosterCount"; // int: speed pickups lying in the arena
inline constexpr const char* kWaterBoosterCount =
    "waterBoosterCount"; // int: water pickups lying in the arena

// Choices made before a match.
inline constexpr const char* kWaterBoosterSelected = "waterBoosterSelected";   // int 0/1
inline constexpr const char* kSpeedBoosterSelected = "speedBoosterSelected";   // int 0/1
inline constexpr const char* kPreMatchPlayerModel = "preMatchPlayerModel";     // int 0..19: carousel picture
inline constexpr const char* kPlayerName = "playername";                       // string
inline constexpr const char* kPlayerFlag = "playerFlag";                       // int: the player's flag (21)
inline constexpr const char* kCurrentCharacter = "SPRITZEL_CURRENT_CHARACTER"; // int: the player's model

// Rank, rating and settings.
inline constexpr const char* kMedal = "medal";         // int 0..6
inline constexpr const char* kDegree = "degree";       // int -1..3; -1 before the first medal level is won
inline constexpr const char* kRate = "rate";           // int 0/1: a rating was submitted
inline constexpr const char* kRateStars = "rateStars"; // int 1..5: the stars of the last rating
inline constexpr const char* kHaptic = "Haptic";       // int 0/1: vibration feedback on
// Sound settings read missing as on: a first run plays sound and music.
inline constexpr const char* kSound = "Sound";             // int 0/1: effects on
inline constexpr const char* kMusic = "Music";             // int 0/1: music on
inline constexpr const char* kSoundVolume = "soundVolume"; // int 0..100: overall level, percent (80)
inline constexpr int kDefaultSoundVolume = 80;

} // namespace keys
