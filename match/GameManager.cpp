// match/GameManager.cpp: the match controller: arrival, the match's start, the per-frame loop, pause and
// resume, and the replay; the rest is delegated to its parts.
#include "match/GameManager.h"

#include "engine/animation.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/scene_runtime.h"

#include "bots/PlayerCharSettings.h"
#include "combat/BoosterGenerator.h"
#include "combat/MoveSpinner.h"
#include "combat/Shoot.h"
#include "game/LevelProgression.h"
#include "game/SavedProgress.h"
#include "match/CameraController.h"
#include "match/Fighters.h"
#include "match/MatchRules.h"
#include "screens/UIManager.h"

#include <cmath>
#include <cstdio>

namespace {

using engine::PlayerPrefs;
using fighters::kStartMass;
using fighters::kStartScale;

// Drives one arena's match from arrival to replay. Awake settles the mode and level, Start records
// the player's starting values and picks the menu or routine that opens, and StartMatch puts those
// values back, has the roster create the lobby and starts the countdown. Each frame Update steps
// madness, the second-chance offer, the clocks, the falls and the win test in a fixed order. This
// object and its parts share flags such as playing, countBool and dead. Start must run before
// StartMatch or ReplyGame, since both reset to what it recorded.
constexpr float kSurviveSeconds = 120.0f;
constexpr float kSurviveSpeedUp = 1.25f;
// Up and back in equal parts; EaseCamera scales it by the frame time.
const glm::vec3 kCameraEaseDirection(0.0f, 1.0f, -1.0f);
constexpr float kBoosterChoiceMultiplier = 1.7f;

// Pads with a zero: 5 gives "05", 42 gives "42". Sixteen characters hold any 32-bit int with its
// sign and terminator.
std::string TwoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

} // namespace

// ------------------------------------------------------------------------------------ wake-up and start

template <class Family>
void GameManagerT<Family>::Awake() {
    // A second controller removes itself before it reads or writes any key, so the first one stays
    // registered.
    if (Instance && Instance != this) {
        scene().DestroyImmediate(gameObject());
        return;
    }
    Instance = this;
    if (PlayerPrefs::GetInt(keys::kMode1Selected) == 1) {
        classicOrSurvive = 1;
        // The stored level replaces LEVEL only above 90: a stored 91 gives 91, while a stored 42
        // leaves LEVEL as it was.
        if (PlayerPrefs::GetInt(keys::kLevelClassic) > 90) {
            LEVEL = PlayerPrefs::GetInt(keys::kLevelClassic);
        }
    } else if (PlayerPrefs::GetInt(keys::kMode2Selected) == 1) {
        // Survive mode runs 1.25 times faster for the whole match; the movement's own start value
        // includes it, since every wake-up comes before any start.
        if (playerMOve) {
            playerMOve->SpeedUpForSurvive(kSurviveSpeedUp);
        }
        classicOrSurvive = 2;
        if (PlayerPrefs::GetInt(keys::kLevelSurvive) > 90) {
            LEVEL = PlayerPrefs::GetInt(keys::kLevelSurvive);
        }
    } else {
        // With neither mode key set to 1, the match is classic.
        classicOrSurvive = 1;
    }
    if (!PlayerPrefs::HasKey(keys::kKillCountForLeaderboard)) {
        PlayerPrefs::SetInt(keys::kKillCountForLeaderboard, 0);
    }
    // The leaderboard count carries on from the stored total; it does not start from zero with the
    // arena.
    killCountForLeaderboard = PlayerPrefs::GetInt(keys::kKillCountForLeaderboard);
}

template <class Family>
void GameManagerT<Family>::OnDestroy() {
    events.Leaving();
    matchEnd.Unsubscribe();
    // A duplicate that removed itself in Awake also passes through here, and must not clear the
    // registration of the controller that stays.
    if (Instance == this) {
        Instance = nullptr;
    }
}

template <class Family>
void GameManagerT<Family>::Start() {
    UIManagerT<Family>* ui = Screens();
    if (mainCamera) {
        mainCamera->transform().SetRotation(engine::Euler(60.0f, 0.0f, 0.0f));
    }
    tempKillCountForMadness = 0;
    surviveTime = kSurviveSeconds;
    if (ui) {
        ui->ShowSurviveClock("2:00", 0.0f);
        ui->ShowLevel(LEVEL);
    }
    if (engine::GameObject* spawner = scene().FindWithTag("boosterGenerator")) {
        booster = spawner->GetComponent<BoosterGeneratorT<Family>>();
    }
    countBool = false;
    timeLeft = 3.0f;
    // The bot count is read after SumBots, and the per-bot lists below are sized from it.
    if constexpr (kHasRegions<Family>) {
        this->SumBots();
    }
    const int botCount = this->BotCount();
    // A knock-out starts routines (the bot's removal, the kill animation) that can overlap for every bot
    // at once: room for them now, so that a knock-out's frame does not grow the list.
    ReserveScheduled(16, static_cast<size_t>(botCount) + 16);
    this->botTargetScale.assign(static_cast<size_t>(botCount), glm::vec3(0.0f));
    speeds.assign(static_cast<size_t>(botCount), glm::vec3(0.0f));
    // The list may grow here but never shrinks: a count of 8 turns an empty list into 8 empty
    // entries, while a list of 10 keeps its 10.
    this->bots.resize(static_cast<size_t>(std::max<int>(botCount, static_cast<int>(this->bots.size()))));
    playerFirstKillBool = false;
    killCount = 0;
    progressBarKillCounter = 0;
    dead = false;
    this->playing = false;
    this->remainingBot = botCount;
    PlayerPrefs::SetInt(keys::kPlaying, 0);
    // Taken before any match has changed the gun; StartMatch and ReplyGame hand these values back
    // to ResetStrength.
    if (playerShoot) {
        firstPower = playerShoot->BulletForcePlayer;
        firstDistance = playerShoot->BulletDestroyDistance;
    }
    if (realPlayer) {
        firstPos = realPlayer->transform().position();
    }
    if (mainCamera) {
        cameraTargetPos = mainCamera->offset;
    }
    // Every credit starts as nobody, so a fall is not put down to a hit from an earlier match. The
    // keys are the slot numbers "1" to "8".
    for (int slot = 1; slot <= 8; ++slot) {
        PlayerPrefs::SetString(std::to_string(slot), keys::kNobody);
    }
    PlayerPrefs::SetString(keys::kPlayerCredit, keys::kNobody);
    if (!PlayerPrefs::HasKey(keys::kRestart)) {
        PlayerPrefs::SetInt(keys::kRestart, 0);
    }
    if (!PlayerPrefs::HasKey(keys::kNextLevel)) {
        PlayerPrefs::SetInt(keys::kNextLevel, 0);
    }
    // A restart shows the ad panel first. Its key stays at 1 here, because OpenGamePlay, started
    // later by StartGameAfterIntAd, reads it to skip the pre-match menu. An arrival by next level
    // opens that menu directly in families without kNextLevelRoutes; every other arrival goes
    // through OpenGamePlay.
    if (PlayerPrefs::GetInt(keys::kRestart) == 1) {
        if (ui) {
            ui->openAfterIntAdPanel();
        }
    } else if (PlayerPrefs::GetInt(keys::kNextLevel) == 1 && !MatchRules<Family>::kNextLevelRoutes) {
        if (ui) {
            ui->openPreMatchMenu();
        }
    } else {
        StartCoroutine(countdown.OpenGamePlay());
    }
    if (!PlayerPrefs::HasKey(keys::kKillCountFor15KillBooster)) {
        PlayerPrefs::SetInt(keys::kKillCountFor15KillBooster, 0);
    }
    // The madness charge is kept between matches: a stored 14 leaves the button unarmed, 15 arms
    // it.
    tempCountFor15KillBooster = PlayerPrefs::GetInt(keys::kKillCountFor15KillBooster);
    if (ui) {
        ui->ArmMadnessButton(tempCountFor15KillBooster >= keys::kFullMadnessCharge);
    }
}

// --------------------------------------------------------------------------------------- match start

template <class Family>
void GameManagerT<Family>::StartGameAfterIntAd() {
    StartCoroutine(countdown.OpenGamePlay());
}

template <class Family>
void GameManagerT<Family>::PlayGameWithBooster() {
    StartMatch(true);
}

template <class Family>
void GameManagerT<Family>::PlayGame() {
    StartMatch(false);
}

// Both ways into a match meet here. Only the one with pre-match choices applies a booster, changes
// the look and closes the pre-match menu; the resets, the lobby and the countdown are common to
// both.
template <class Family>
void GameManagerT<Family>::StartMatch(bool withPreMatchChoices) {
    UIManagerT<Family>* ui = Screens();
    PlayerPrefs::DeleteKey(keys::kPlayerCredit);
    if (playerMOve) {
        playerMOve->ShowPlayerName(PlayerPrefs::GetString(keys::kPlayerName));
    }
    if (withPreMatchChoices) {
        // At most one booster, water first.
        if (PlayerPrefs::GetInt(keys::kWaterBoosterSelected) == 1 && playerShoot) {
            playerShoot->StartMatchBooster(kBoosterChoiceMultiplier);
        } else if (PlayerPrefs::GetInt(keys::kSpeedBoosterSelected) == 1 && playerMOve) {
            playerMOve->StartMatchBooster(kBoosterChoiceMultiplier);
        }
        // Stored before Dress reads it back. Without a UI the choice falls to picture 0.
        PlayerPrefs::SetInt(keys::kPreMatchPlayerModel, ui ? ui->imageIndex : 0);
        // The look picked in the pre-match panel is the one worn in this match (and chosen from now on).
        if (auto* look = realPlayer ? realPlayer->GetComponent<PlayerCharSettingsT<Family>>() : nullptr) {
            look->Dress(PlayerPrefs::GetInt(keys::kPreMatchPlayerModel));
        }
    }
    roster.PickBotLooks();
    if (ui) {
        if (withPreMatchChoices) {
            ui->closePreMatchMenu();
        }
        ui->closeMainMenu();
    }
    if (mainCamera) {
        // Undoes the easing of the last match, so the camera starts from its first position and
        // offset.
        mainCamera->ResetToStart();
    }
    if (PLayerRigid) {
        PLayerRigid->SetMass(kStartMass);
    }
    if (playerShoot) {
        playerShoot->ResetStrength(firstPower, firstDistance);
    }
    if (realPlayer) {
        realPlayer->transform().SetLocalScale(kStartScale);
    }
    if (PLayerRigid) {
        PLayerRigid->SetVelocity(glm::vec3(0.0f));
    }
    if (playerShoot) {
        playerShoot->PlayerFire();
        playerShoot->ResetKills();
    }
    progressBarKillCounter = 0;
    killCount = 0;
    dead = false;
    if (realPlayer) {
        realPlayer->SetActive(true);
        realPlayer->transform().SetPosition(firstPos);
    }
    // The lobby comes before the countdown, because the countdown's feed walks the bots list and
    // reads a name from each bot's gun.
    roster.CreateLobby();
    StartCoroutine(countdown.CountBackward());
}

// ------------------------------------------------------------------------------------- the per-frame loop

template <class Family>
void GameManagerT<Family>::Update() {
    // The order matters: the countdown may turn playing on and the fall checks may end the match,
    // and the win test comes last so that it sees what this frame's steps changed.
    const float dt = runtime().time.deltaTime();
    madness.Update();
    matchEnd.RunSecondChanceOffer(dt);
    RunSurviveClock(dt);
    countdown.RunCountdown(dt);
    // A height of -1.6 counts as a fall, exactly -1.5 does not. The dead flag keeps a player who
    // is already down from ending the match again.
    if (realPlayer && realPlayer->transform().position().y < fighters::kFallHeight && !dead) {
        matchEnd.gameOver();
    }
    EaseCamera(dt);
    knockOuts.ScanBotFalls();
    if (UIManagerT<Family>* ui = Screens()) {
        // With 3 knock-outs and a list of 8 bots this reads "3/8".
        ui->ShowKillCounter(std::to_string(progressBarKillCounter) + "/" + std::to_string(this->bots.size()));
        ui->ShowIndicators(this->playing);
    }
    if (this->playing) {
        roster.RefreshBotsAlive();
    }
    // Survive mode is won by lasting the full time or by outliving the bots, classic mode only by
    // the latter. Both need playing, so nothing can be won in a menu or during the countdown.
    const bool won = classicOrSurvive == 2 ? this->playing && (surviveTime <= 0.0f || allbotsAreDead)
                                           : this->playing && allbotsAreDead;
    if (won) {
        matchEnd.gameWin();
    }
}

template <class Family>
void GameManagerT<Family>::RunSurviveClock(float dt) {
    // The clock stands still in classic mode, in the menus and during the countdown.
    if (classicOrSurvive != 2 || !this->playing) {
        return;
    }
    // The last step may take the time slightly below zero; after that it no longer changes, and
    // the win test accepts zero or less.
    if (surviveTime > 0.0f) {
        surviveTime -= dt;
    }
    // Shown from 0 once the clock has run out, so the last frame reads 00:00 and not -1:59.
    const float shown = std::max(surviveTime, 0.0f);
    // Rounded down: 75.4 seconds left gives "01" and "15".
    surviveMinutes = TwoDigits(static_cast<int>(std::floor(shown / 60.0f)));
    surviveSeconds = TwoDigits(static_cast<int>(std::floor(std::fmod(shown, 60.0f))));
    if (UIManagerT<Family>* ui = Screens()) {
        // The second value is the share of time used up: 0 at 120 seconds left, 0.5 at 60.
        ui->ShowSurviveClock(surviveMinutes + ":" + surviveSeconds, 1.0f - surviveTime / kSurviveSeconds);
    }
}

// Scaling the step by the frame time keeps the easing speed independent of the frame rate. The
// direction is fixed, so cameraTargetPos has to lie up and back from the current offset. Madness
// is left out because it multiplies the offset and later divides it by the same factor; easing in
// between would keep the division from giving the old offset back.
template <class Family>
void GameManagerT<Family>::EaseCamera(float dt) {
    if (this->getMadBool || !mainCamera) {
        return;
    }
    mainCamera->EaseOffsetToward(cameraTargetPos,
                                 kCameraEaseDirection * dt * MatchRules<Family>::kCameraEaseRate);
}

// -------------------------------------------------------------------------------------- pause and resume

template <class Family>
void GameManagerT<Family>::ReleasePlayer() {
    // The counterpart of HoldPlayer. BeginPlay also calls it after a revival. No velocity is given
    // back, so the player starts from rest.
    if (playerMOve) {
        playerMOve->SetEnabled(true);
    }
    if (playerShoot) {
        playerShoot->SetEnabled(true);
    }
}

// Disabling the components stops steering and shooting, but the body would keep its speed, so that
// is set to zero as well.
template <class Family>
void GameManagerT<Family>::HoldPlayer() {
    if (playerMOve) {
        playerMOve->SetEnabled(false);
    }
    if (playerShoot) {
        playerShoot->SetEnabled(false);
    }
    if (PLayerRigid) {
        PLayerRigid->SetVelocity(glm::vec3(0.0f));
    }
}

// A pause is possible during the countdown, during play and during a knock-out's freeze. In the
// pre-match menu none of the three holds, so the answer is no.
template <class Family>
bool GameManagerT<Family>::CanPause() const {
    return !dead && !gameWinBool && (countBool || this->playing || knockOuts.Freezing());
}

template <class Family>
void GameManagerT<Family>::PauseGame() {
    // Past the match's end (the win's close-up, the fall) there is nothing to pause.
    if (!CanPause()) {
        return;
    }
    if (UIManagerT<Family>* ui = Screens()) {
        ui->openPauseMenu();
        ui->closeKillCounterPanel();
    }
    // The time scale is global, so every way out of a pause has to set it back to 1: ContinueGame,
    // RestartGame and RestartGame2 each do.
    runtime().time.SetTimeScale(0.0f);
    HoldPlayer();
    // Madness recorded the bots' velocities when it held them; a pause must not replace them with zeros.
    roster.FreezeBots(true, !this->getMadBool);
}

template <class Family>
void GameManagerT<Family>::ContinueGame() {
    // Normal speed first: a pause during madness must not leave the game frozen when madness keeps the
    // rest of the resume from happening.
    runtime().time.SetTimeScale(1.0f);
    // For a dead player only the time scale is restored; the fighters stay held.
    if (dead) {
        return;
    }
    if (this->getMadBool) {
        // Madness holds every fighter's legs until it ends; the guns come back at once.
        if (playerShoot) {
            playerShoot->SetEnabled(true);
        }
        roster.RestartGuns();
    } else {
        if (playerMOve) {
            playerMOve->SetEnabled(true);
        }
        if (playerShoot) {
            playerShoot->SetEnabled(true);
        }
    }
    if (UIManagerT<Family>* ui = Screens()) {
        ui->closePauseMenu();
        // A pause during the countdown leaves the kill counter closed, since BeginPlay opens it
        // when play starts.
        if (this->playing) {
            ui->openKillCounterPanel();
        }
    }
    // Tested again after the menu has closed, because the menu closes in both cases, while the
    // bots, like the player's movement, resume here only outside madness.
    if (!this->getMadBool) {
        roster.ResumeBots();
    }
}

// The argument is ignored, so the keys are cleared whichever way the call reports.
template <class Family>
void GameManagerT<Family>::OnApplicationPause(bool paused) {
    (void)paused;
    // An arena reopened after the background routes as a fresh arrival.
    PlayerPrefs::SetInt(keys::kRestart, 0);
    PlayerPrefs::SetInt(keys::kNextLevel, 0);
}

// ---------------------------------------------------------------------- operations handed to the parts

template <class Family>
void GameManagerT<Family>::GetMadCoroutine() {
    // Nothing waits here, whatever the name suggests: the call only begins madness, and Update
    // carries it on frame by frame through madness.Update.
    madness.Begin();
}

template <class Family>
void GameManagerT<Family>::GiveSecondChance() {
    matchEnd.GiveSecondChance();
}

template <class Family>
void GameManagerT<Family>::RewardedWatched() {
    matchEnd.RewardedWatched();
}

template <class Family>
void GameManagerT<Family>::SetBotPower(engine::GameObject& bot) {
    roster.SetBotPower(bot);
}

// ----------------------------------------------------------------------------------------- level changes

template <class Family>
void GameManagerT<Family>::LoadNextLevel() {
    // Set before the load, because the Start of the arena being entered reads it. LEVEL is passed
    // on as it stands; this method does not raise it.
    PlayerPrefs::SetInt(keys::kNextLevel, 1);
    runtime().LoadScene(NextLevelScene(LEVEL, runtime().activeSceneIndex(), runtime().random));
}

// Restarts by loading the active scene again, unlike RestartGame, which replays in the arena
// already loaded. The time scale is reset first because it belongs to the runtime and not to the
// arena, so the 0 of a pause could carry over.
template <class Family>
void GameManagerT<Family>::RestartGame2() {
    runtime().time.SetTimeScale(1.0f);
    PlayerPrefs::SetInt(keys::kRestart, 1);
    runtime().LoadScene(runtime().activeSceneIndex());
}

// Gives the fighters back what a pause took from them, then has ReplyGame reset the match. It is
// offered only to families without regions.
template <class Family>
void GameManagerT<Family>::RestartGame() requires(!kHasRegions<Family>) {
    // Guarded as well as constrained: clang 14 compiles the body for every family instantiated.
    if constexpr (!kHasRegions<Family>) {
        runtime().time.SetTimeScale(1.0f);
        if (playerMOve) {
            playerMOve->SetEnabled(true);
        }
        if (playerShoot) {
            playerShoot->SetEnabled(true);
        }
        roster.EnableBots();
        ReplyGame();
    }
}

// Repeats the resets of StartMatch without loading a scene and without the pre-match steps: no
// booster choice, no new looks, no menus. It goes straight to the countdown.
template <class Family>
void GameManagerT<Family>::ReplyGame() requires(!kHasRegions<Family>) {
    // Guarded as well as constrained: clang 14 compiles the body for every family instantiated.
    if constexpr (!kHasRegions<Family>) {
        // Stays true through the resets below, until CountBackward sets it to false.
        this->restartGameBool = true;
        playerFirstKillBool = false;
        if (mainCamera) {
            mainCamera->ResetToStart();
        }
        if (realPlayer) {
            realPlayer->SetActive(true);
            realPlayer->transform().SetRotation(engine::kIdentity);
        }
        if (playerShoot) {
            playerShoot->PlayerFire();
            playerShoot->ResetStrength(firstPower, firstDistance);
        }
        if (PLayerRigid) {
            PLayerRigid->SetMass(kStartMass);
        }
        if (playerMOve) {
            playerMOve->ResetForReplay(this->firstSpeed);
        }
        if (realPlayer) {
            // The player was set active above and is moved back afterwards, in the same order as
            // in StartMatch.
            realPlayer->transform().SetPosition(firstPos);
            realPlayer->transform().SetLocalScale(kStartScale);
        }
        if (PLayerRigid) {
            PLayerRigid->SetVelocity(glm::vec3(0.0f));
        }
        killCount = 0;
        progressBarKillCounter = 0;
        if (playerShoot) {
            playerShoot->ResetKills();
        }
        dead = false;
        this->remainingBot = this->numberOfSpawners;
        // The bots are reset before the countdown starts, since its feed goes through them one by
        // one.
        roster.ResetForReplay();
        StartCoroutine(countdown.CountBackward());
    }
}

// Writes the controller's state as name and value pairs. The names are plain strings, so renaming
// a member does not change what is written.
template <class Family>
void GameManagerT<Family>::Fields(engine::FieldWriter& out) const {
    out.Field("LEVEL", LEVEL);
    out.Field("classicOrSurvive", classicOrSurvive);
    out.Field("playing", this->playing);
    out.Field("countBool", countBool);
    out.Field("timeLeft", timeLeft);
    out.Field("dead", dead);
    out.Field("allbotsAreDead", allbotsAreDead);
    out.Field("gameWinBool", gameWinBool);
    out.Field("secondChanceBool", secondChanceBool);
    out.Field("secondChanceTimerBool", secondChanceTimerBool);
    out.Field("secondChanceTimer", secondChanceTimer);
    out.Field("getMadBool", this->getMadBool);
    out.Field("restartGameBool", this->restartGameBool);
    out.Field("killCount", killCount);
    out.Field("progressBarKillCounter", progressBarKillCounter);
    out.Field("remainingBot", this->remainingBot);
    out.Field("killerID", killerID);
    out.Field("botKillCount", botKillCount);
    out.Field("tempCountFor15KillBooster", tempCountFor15KillBooster);
    out.Field("killCountForLeaderboard", killCountForLeaderboard);
    out.Field("surviveTime", surviveTime);
    out.Field("numberOfSpawners", this->numberOfSpawners);
    // These members are used only in families with regions; the compile-time test drops the lines
    // for the rest, where naming them would not have to compile.
    if constexpr (kHasRegions<Family>) {
        out.Field("totalBotsCount", this->totalBotsCount);
        out.Field("botIndex", this->botIndex);
    }
    out.Field("botsKillCounts", botsKillCounts);
    out.Field("firstSpeed", this->firstSpeed);
    out.Field("firstPower", firstPower);
    out.Field("firstDistance", firstDistance);
    out.Field("firstPos", firstPos);
    out.Field("cameraTargetPos", cameraTargetPos);
    out.Field("playerFirstKillBool", playerFirstKillBool);
    out.Field("playerTargetScale", playerTargetScale);
    out.Field("boosterTargetScaleRate", boosterTargetScaleRate);
    out.Field("botTargetScale", this->botTargetScale);
    out.Field("tempKillCountForMadness", tempKillCountForMadness);
    out.Field("SizeIncreaseRate", this->SizeIncreaseRate);
    out.Field("additionalPowerAfterMurder", this->additionalPowerAfterMurder);
    out.Field("additionalDistanceAfterMurder", this->additionalDistanceAfterMurder);
    out.Field("additionalFieldOfView", this->additionalFieldOfView);
    out.Field("additionalMass", this->additionalMass);
    out.Field("additionalSideForceForBullet", this->additionalSideForceForBullet);
    out.Field("medal", medal);
    out.Field("degree", degree);
    out.Field("surviveMinutes", surviveMinutes);
    out.Field("surviveSeconds", surviveSeconds);
    out.Field("bots", this->bots);
    out.Field("speeds", speeds);
    out.Field("realPlayer", realPlayer);
    out.Field("PlayerModel", this->PlayerModel);
    out.Field("mainCamera", mainCamera);
    out.Field("booster", booster);
    // Families with regions write one unnamed entry per region inside a named list; the others
    // hold a single flat set of points and write it directly under the same name.
    if constexpr (kHasRegions<Family>) {
        out.BeginList("enemyPoints");
        for (const EnemyPoints& region : this->enemyPoints) {
            out.Field({}, region.enemyPoints);
        }
        out.EndList();
        out.BeginList("spawnPoints");
        for (const SpawnPoint& region : this->spawnPoints) {
            out.Field({}, region.spawnPoints);
        }
        out.EndList();
    } else {
        out.Field("enemyPoints", this->enemyPoints);
        out.Field("spawnPoints", this->spawnPoints);
    }
}

// The templates are defined in this .cpp, so each family used elsewhere must be instantiated here.
template class GameManagerT<Family0>;
template class GameManagerT<Family1>;
template class GameManagerT<Family2>;
