// match/GameManager.cpp: the match controller.
//
// Sections: wake-up and start · match start and countdown · the per-frame loop · pause and resume ·
// knock-outs and growth · the kill freeze · madness · the roster · end of match · level changes.
#include "match/GameManager.h"

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/scene_runtime.h"
#include "engine/ui.h"

#include "bots/BotFieldOfView.h"
#include "bots/Flags.h"
#include "bots/Gender.h"
#include "bots/Name_Gender_Flag.h"
#include "bots/PowerUp.h"
#include "bots/RandomMovement.h"
#include "combat/BoosterGenerator.h"
#include "combat/BulletSpawner.h"
#include "combat/Growth.h"
#include "combat/MoveSpinner.h"
#include "combat/Shoot.h"
#include "game/LevelProgression.h"
#include "game/SavedProgress.h"
#include "match/CameraController.h"
#include "screens/MedalPanels.h"
#include "screens/Rank.h"
#include "screens/UIManager.h"
#include "services/AdManager.h"
#include "services/AnalyticsControl.h"
#include "services/MyLeaderboard.h"
#include "services/Vibration.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

using engine::PlayerPrefs;

constexpr float kFallHeight = -1.5f;
constexpr int kFullCharge = 15;
constexpr float kFeedWait = 0.18f;
constexpr float kFeedPlayerWait = 0.15f;
constexpr float kSurviveSeconds = 120.0f;
constexpr float kOfferDrainPerSecond = 0.2f;
constexpr float kStepSeconds = 0.5f;
constexpr float kMadnessSeconds = 10.0f;
constexpr float kBotRemovalDelay = 0.3f;
constexpr float kDeathDelay = 0.3f;
constexpr float kDeathEffectSeconds = 0.5f;
constexpr float kMedalSeconds = 4.5f;
constexpr float kCameraEaseStep = 10.0f;
const glm::vec3 kCameraEaseDirection(0.0f, 1.0f, -1.0f);
const glm::vec3 kStartScale(3.0f);
constexpr float kStartMass = 2.0f;
constexpr float kBoosterChoiceMultiplier = 1.7f;

void SetText(engine::Text* text, const std::string& value) {
    if (text && text->text != value) {
        text->text = value;
    }
}

void Show(engine::GameObject* object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

std::string TwoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// A credit key's value as a bot slot, or -1 when it names nobody (empty, "333" is handled by range).
int ParseSlot(const std::string& value) {
    int slot = -1;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), slot);
    return result.ec == std::errc() && result.ptr == value.data() + value.size() ? slot : -1;
}

void HapticPulse() {
    if (PlayerPrefs::GetInt(keys::kHaptic) == 1) {
        Vibration::Vibrate(2);
    }
}

template <class T>
T* On(const engine::Ref<engine::GameObject>& object) {
    return object ? object->GetComponent<T>() : nullptr;
}

void SetVelocity(engine::GameObject* object, const glm::vec3& velocity) {
    if (auto* body = object ? object->GetComponent<engine::Rigidbody>() : nullptr) {
        body->SetVelocity(velocity);
    }
}

} // namespace

// ------------------------------------------------------------------------------------ wake-up and start

template <class Family>
void GameManagerT<Family>::Awake() {
    if (Instance && Instance != this) {
        scene().DestroyImmediate(gameObject());
        return;
    }
    Instance = this;
    if (PlayerPrefs::GetInt(keys::kMode1Selected) == 1) {
        classicOrSurvive = 1;
        if (PlayerPrefs::GetInt(keys::kLevelClassic) > 90) {
            LEVEL = PlayerPrefs::GetInt(keys::kLevelClassic);
        }
    } else if (PlayerPrefs::GetInt(keys::kMode2Selected) == 1) {
        // Survive mode runs 1.25 times faster for the whole match; the movement's own start value
        // includes it, since every wake-up comes before any start.
        if (playerMOve) {
            playerMOve->speed *= 1.25f;
        }
        classicOrSurvive = 2;
        if (PlayerPrefs::GetInt(keys::kLevelSurvive) > 90) {
            LEVEL = PlayerPrefs::GetInt(keys::kLevelSurvive);
        }
    } else {
        classicOrSurvive = 1;
    }
    if (!PlayerPrefs::HasKey(keys::kKillCountForLeaderboard)) {
        PlayerPrefs::SetInt(keys::kKillCountForLeaderboard, 0);
    }
    killCountForLeaderboard = PlayerPrefs::GetInt(keys::kKillCountForLeaderboard);
}

template <class Family>
void GameManagerT<Family>::OnDestroy() {
    // The completion event is class-wide: a handler left behind would reach this controller after its
    // scene is gone.
    while (AdManager::CompleteRewardedAdForSecondChance.SubscriptionCount(this) > 0) {
        AdManager::CompleteRewardedAdForSecondChance.Unsubscribe(this);
    }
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
        SetText(ui->timeText, "2:00");
        if (ui->timeBarImage) {
            ui->timeBarImage->fillAmount = 0.0f;
        }
        SetText(ui->gamePlayLevelText, std::to_string(LEVEL));
        SetText(ui->MainMenuLevelText, std::to_string(LEVEL));
    }
    if (engine::GameObject* spawner = scene().FindWithTag("boosterGenerator")) {
        booster = spawner->GetComponent<BoosterGeneratorT<Family>>();
    }
    countBool = false;
    timeLeft = 3.0f;
    this->botTargetScale.assign(static_cast<size_t>(numberOfSpawners), glm::vec3(0.0f));
    speeds.assign(static_cast<size_t>(numberOfSpawners), glm::vec3(0.0f));
    this->bots.resize(
        static_cast<size_t>(std::max<int>(numberOfSpawners, static_cast<int>(this->bots.size()))));
    playerFirstKillBool = false;
    killCount = 0;
    progressBarKillCounter = 0;
    dead = false;
    this->playing = false;
    this->remainingBot = numberOfSpawners;
    PlayerPrefs::SetInt(keys::kPlaying, 0);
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
    if (PlayerPrefs::GetInt(keys::kRestart) == 1) {
        if (ui) {
            ui->openAfterIntAdPanel();
        }
    } else if (PlayerPrefs::GetInt(keys::kNextLevel) == 1) {
        if (ui) {
            ui->openPreMatchMenu();
        }
    } else {
        StartCoroutine(OpenGamePlay());
    }
    if (!PlayerPrefs::HasKey(keys::kKillCountFor15KillBooster)) {
        PlayerPrefs::SetInt(keys::kKillCountFor15KillBooster, 0);
    }
    tempCountFor15KillBooster = PlayerPrefs::GetInt(keys::kKillCountFor15KillBooster);
    if (ui && ui->PowerUpFor15KillButton) {
        engine::Button& button = *ui->PowerUpFor15KillButton;
        button.interactable = tempCountFor15KillBooster >= kFullCharge;
        if (button.interactable) {
            if (auto* animator = button.GetComponent<engine::Animator>()) {
                animator->SetEnabled(true);
                animator->Play("PowerButtonAnim");
            }
        }
    }
}

// --------------------------------------------------------------------------- match start and countdown

template <class Family>
engine::Routine GameManagerT<Family>::OpenGamePlay() {
    co_await engine::WaitForSeconds(0.01f);
    if (PlayerPrefs::GetInt(keys::kRestart) == 1) {
        // The arena cleared both booster keys at start, so a restarted match begins without one.
        PlayGameWithBooster();
    } else if (UIManagerT<Family>* ui = Screens()) {
        ui->openPreMatchMenu();
    }
    PlayerPrefs::SetInt(keys::kRestart, 0);
    PlayerPrefs::SetInt(keys::kNextLevel, 0);
}

template <class Family>
void GameManagerT<Family>::StartGameAfterIntAd() {
    StartCoroutine(OpenGamePlay());
}

template <class Family>
void GameManagerT<Family>::PlayGameWithBooster() {
    StartMatch(true);
}

template <class Family>
void GameManagerT<Family>::PlayGame() {
    StartMatch(false);
}

template <class Family>
void GameManagerT<Family>::StartMatch(bool withPreMatchChoices) {
    UIManagerT<Family>* ui = Screens();
    PlayerPrefs::DeleteKey(keys::kPlayerCredit);
    if (playerMOve && playerMOve->NamePanel) {
        engine::Transform& panel = playerMOve->NamePanel->transform();
        if (panel.childCount() > 0 && panel.GetChild(0).childCount() > 0) {
            SetText(panel.GetChild(0).GetChild(0).gameObject().GetComponent<engine::Text>(),
                    PlayerPrefs::GetString(keys::kPlayerName));
        }
    }
    if (withPreMatchChoices) {
        // At most one booster, water first.
        if (PlayerPrefs::GetInt(keys::kWaterBoosterSelected) == 1 && playerShoot) {
            playerShoot->boosterMultiplier = kBoosterChoiceMultiplier;
            Show(playerShoot->waterRangeObject, true);
            if (playerShoot->waterRangeEffect) {
                playerShoot->waterRangeEffect->Play();
            }
        } else if (PlayerPrefs::GetInt(keys::kSpeedBoosterSelected) == 1 && playerMOve) {
            playerMOve->boosterMultiplier = kBoosterChoiceMultiplier;
            Show(playerMOve->speedUpBoosterObject, true);
            if (playerMOve->speedUpBoosterEffect) {
                playerMOve->speedUpBoosterEffect->Play();
            }
        }
        PlayerPrefs::SetInt(keys::kPreMatchPlayerModel, ui ? ui->imageIndex : 0);
    }
    // Bots never wear a look that shares the player's model tag.
    models.clear();
    const std::string playerTag = this->PlayerModel ? this->PlayerModel->tag : std::string();
    for (const engine::Template* model : botModels) {
        if (model && model->tag() != playerTag) {
            models.push_back(model);
        }
    }
    if (ui) {
        if (withPreMatchChoices) {
            ui->closePreMatchMenu();
        }
        ui->closeMainMenu();
    }
    if (mainCamera) {
        mainCamera->transform().SetPosition(mainCamera->firstPos);
        mainCamera->offset = mainCamera->firstOffset;
    }
    if (PLayerRigid) {
        PLayerRigid->SetMass(kStartMass);
    }
    if (playerShoot) {
        playerShoot->BulletForcePlayer = firstPower;
        playerShoot->BulletDestroyDistance = firstDistance;
    }
    if (realPlayer) {
        realPlayer->transform().SetLocalScale(kStartScale);
    }
    if (PLayerRigid) {
        PLayerRigid->SetVelocity(glm::vec3(0.0f));
    }
    if (playerShoot) {
        playerShoot->PlayerFire();
        playerShoot->killCount = 0;
    }
    progressBarKillCounter = 0;
    killCount = 0;
    dead = false;
    if (realPlayer) {
        realPlayer->SetActive(true);
        realPlayer->transform().SetPosition(firstPos);
    }
    for (int i = 0; i < numberOfSpawners; ++i) {
        CreateSpawner(i);
    }
    StartCoroutine(CountBackward());
}

template <class Family>
void GameManagerT<Family>::ShowFeed(int number, int total, const std::string& name) {
    if (UIManagerT<Family>* ui = Screens()) {
        SetText(ui->nameText, std::to_string(number) + "/" + std::to_string(total) + " <color=yellow>" +
                                  name + "</color>  joined!");
    }
}

template <class Family>
engine::Routine GameManagerT<Family>::CountBackward() {
    const int n = numberOfSpawners;
    timeLeft = 3.0f;
    countBool = true;
    if (UIManagerT<Family>* ui = Screens()) {
        ui->openTimeCounterPanel();
        ui->openDragToMovePanel();
        if (!secondChanceBool) {
            Show(ui->namePanel, true);
        }
    }
    this->restartGameBool = false;
    this->playing = false;
    // On already during the countdown, so the camera is behind the player when play begins.
    PlayerPrefs::SetInt(keys::kPlaying, 1);
    for (int i = 0; i < n; ++i) {
        const auto* gun = On<BulletSpawnerT<Family>>(this->bots[static_cast<size_t>(i)]);
        ShowFeed(i + 1, n + 1, gun ? gun->botName : std::string());
        co_await engine::WaitForSeconds(kFeedWait);
    }
    co_await engine::WaitForSeconds(kFeedWait);
    ShowFeed(n + 1, n + 1, PlayerPrefs::GetString(keys::kPlayerName));
    co_await engine::WaitForSeconds(kFeedPlayerWait);
    if (UIManagerT<Family>* ui = Screens()) {
        SetText(ui->nameText, "<color=red>Lobby Full!</color>");
    }
}

// ------------------------------------------------------------------------------------- the per-frame loop

template <class Family>
void GameManagerT<Family>::Update() {
    const float dt = runtime().time.deltaTime();
    UpdateMadnessButtonText();
    if (this->getMadBool && this->playing && realPlayer) {
        // Per frame, not per second: the water sweeps the arena.
        realPlayer->transform().Rotate(engine::kUp, 10.0f);
    }
    RunSecondChanceOffer(dt);
    RunSurviveClock(dt);
    RunCountdown(dt);
    if (realPlayer && realPlayer->transform().position().y < kFallHeight && !dead) {
        gameOver();
    }
    EaseCamera(dt);
    ScanBotFalls();
    if (UIManagerT<Family>* ui = Screens()) {
        SetText(ui->KillText,
                std::to_string(progressBarKillCounter) + "/" + std::to_string(this->bots.size()));
        Show(ui->IndicatorPanel, this->playing);
    }
    if (this->playing) {
        RefreshBotsAlive();
    }
    const bool won = classicOrSurvive == 2 ? this->playing && (surviveTime <= 0.0f || allbotsAreDead)
                                           : this->playing && allbotsAreDead;
    if (won) {
        gameWin();
    }
}

template <class Family>
void GameManagerT<Family>::UpdateMadnessButtonText() {
    UIManagerT<Family>* ui = Screens();
    if (!ui || !ui->PowerUpFor15KillButton || tempCountFor15KillBooster == mShownCharge) {
        return;
    }
    engine::Transform& button = ui->PowerUpFor15KillButton->transform();
    if (button.childCount() > 0) {
        SetText(button.GetChild(0).gameObject().GetComponent<engine::Text>(),
                std::to_string(tempCountFor15KillBooster) + "/15");
        mShownCharge = tempCountFor15KillBooster;
    }
}

template <class Family>
void GameManagerT<Family>::RunSecondChanceOffer(float dt) {
    const bool videoPlaying = AdManager::Instance && AdManager::Instance->rewardedWatching;
    if (videoPlaying || !secondChanceBool || secondChanceTimerBool) {
        return;
    }
    if (UIManagerT<Family>* ui = Screens(); ui && ui->secondChanceTimerImage) {
        ui->secondChanceTimerImage->fillAmount -= kOfferDrainPerSecond * dt;
    }
    secondChanceTimer -= dt;
    if (secondChanceTimer < 0.0f) {
        OfferRanOut();
    }
}

template <class Family>
void GameManagerT<Family>::RunSurviveClock(float dt) {
    if (classicOrSurvive != 2 || !this->playing) {
        return;
    }
    if (surviveTime > 0.0f) {
        surviveTime -= dt;
    }
    // Shown from 0 once the clock has run out, so the last frame reads 00:00 and not -1:59.
    const float shown = std::max(surviveTime, 0.0f);
    surviveMinutes = TwoDigits(static_cast<int>(std::floor(shown / 60.0f)));
    surviveSeconds = TwoDigits(static_cast<int>(std::floor(std::fmod(shown, 60.0f))));
    if (UIManagerT<Family>* ui = Screens()) {
        SetText(ui->timeText, surviveMinutes + ":" + surviveSeconds);
        if (ui->timeBarImage) {
            ui->timeBarImage->fillAmount = 1.0f - surviveTime / kSurviveSeconds;
        }
    }
}

template <class Family>
void GameManagerT<Family>::RunCountdown(float dt) {
    if (!countBool) {
        return;
    }
    timeLeft -= dt;
    if (UIManagerT<Family>* ui = Screens()) {
        SetText(ui->timerText, timeLeft > 1.0f ? std::to_string(std::lround(timeLeft)) : std::string("Go!"));
    }
    if (timeLeft < 0.0f) {
        BeginPlay();
    }
}

template <class Family>
void GameManagerT<Family>::BeginPlay() {
    // After a revival the spawner is already running.
    if (!secondChanceBool && booster) {
        booster->BoosterGeneratorEngine();
    }
    if (UIManagerT<Family>* ui = Screens()) {
        ui->closeTimeCounterPanel();
        ui->closeDragToMovePanel();
        ui->openKillCounterPanel();
    }
    if (playerMOve) {
        Show(playerMOve->NamePanel, true);
    }
    countBool = false;
    this->playing = true;
    PlayerPrefs::SetInt(keys::kPlaying, 1);
    if (engine::Animator* animator = PlayerAnimator()) {
        animator->Play("RunRun");
    }
    for (const auto& bot : this->bots) {
        if (engine::GameObject* model = bot ? BotModel(*bot) : nullptr) {
            if (auto* animator = model->GetComponent<engine::Animator>()) {
                animator->Play("RunRun");
                animator->speed = 1.0f;
            }
        }
    }
}

template <class Family>
void GameManagerT<Family>::EaseCamera(float dt) {
    if (this->getMadBool || !mainCamera) {
        return;
    }
    if (glm::distance(mainCamera->offset, cameraTargetPos) > 0.5f) {
        mainCamera->offset += kCameraEaseDirection * dt * kCameraEaseStep;
    }
}

template <class Family>
void GameManagerT<Family>::ScanBotFalls() {
    // One knock-out per frame, lowest slot first; the rest wait for the next frames.
    for (int slot = 0; slot < numberOfSpawners && slot < static_cast<int>(this->bots.size()); ++slot) {
        engine::GameObject* bot = this->bots[static_cast<size_t>(slot)].Get();
        auto* gun = bot ? bot->GetComponent<BulletSpawnerT<Family>>() : nullptr;
        if (gun && !gun->dead && bot->transform().position().y < kFallHeight) {
            KnockOut(slot);
            return;
        }
    }
}

template <class Family>
void GameManagerT<Family>::RefreshBotsAlive() {
    for (const auto& bot : this->bots) {
        if (bot && bot->activeInHierarchy()) {
            allbotsAreDead = false;
            return;
        }
    }
    allbotsAreDead = true;
}

// -------------------------------------------------------------------------------------- pause and resume

template <class Family>
void GameManagerT<Family>::FreezeBots(bool stopGuns) {
    for (size_t i = 0; i < this->bots.size(); ++i) {
        engine::GameObject* bot = this->bots[i].Get();
        if (!bot) {
            continue;
        }
        if (auto* movement = bot->GetComponent<RandomMovementT<Family>>()) {
            movement->SetEnabled(false);
        }
        if (stopGuns) {
            if (auto* gun = bot->GetComponent<BulletSpawnerT<Family>>()) {
                gun->SetEnabled(false);
            }
        }
        if (auto* body = bot->GetComponent<engine::Rigidbody>()) {
            if (i < speeds.size()) {
                speeds[i] = body->velocity();
            }
            body->SetVelocity(glm::vec3(0.0f));
        }
    }
}

template <class Family>
void GameManagerT<Family>::PauseGame() {
    if (UIManagerT<Family>* ui = Screens()) {
        ui->openPauseMenu();
        ui->closeKillCounterPanel();
    }
    runtime().time.SetTimeScale(0.0f);
    if (playerMOve) {
        playerMOve->SetEnabled(false);
    }
    if (playerShoot) {
        playerShoot->SetEnabled(false);
    }
    if (PLayerRigid) {
        PLayerRigid->SetVelocity(glm::vec3(0.0f));
    }
    FreezeBots(true);
}

template <class Family>
void GameManagerT<Family>::ContinueGame() {
    // Normal speed first: a pause during madness must not leave the game frozen when madness keeps the
    // rest of the resume from happening.
    runtime().time.SetTimeScale(1.0f);
    if (this->getMadBool || dead) {
        return;
    }
    if (playerMOve) {
        playerMOve->SetEnabled(true);
    }
    if (playerShoot) {
        playerShoot->SetEnabled(true);
    }
    if (UIManagerT<Family>* ui = Screens()) {
        ui->closePauseMenu();
        if (this->playing) {
            ui->openKillCounterPanel();
        }
    }
    for (size_t i = 0; i < this->bots.size(); ++i) {
        engine::GameObject* bot = this->bots[i].Get();
        if (!bot) {
            continue;
        }
        if (auto* movement = bot->GetComponent<RandomMovementT<Family>>()) {
            movement->SetEnabled(true);
            if (!this->enemyPoints.empty()) {
                movement->target = this->enemyPoints[static_cast<size_t>(
                    runtime().random.Range(0, static_cast<int>(this->enemyPoints.size())))];
            }
        }
        if (auto* gun = bot->GetComponent<BulletSpawnerT<Family>>()) {
            gun->SetEnabled(true);
        }
        if (i < speeds.size()) {
            SetVelocity(bot, speeds[i]);
        }
        if (engine::GameObject* model = BotModel(*bot)) {
            if (auto* animator = model->GetComponent<engine::Animator>()) {
                animator->speed = 1.0f;
            }
        }
    }
}

template <class Family>
void GameManagerT<Family>::OnApplicationPause(bool paused) {
    (void)paused;
    // An arena reopened after the background routes as a fresh arrival.
    PlayerPrefs::SetInt(keys::kRestart, 0);
    PlayerPrefs::SetInt(keys::kNextLevel, 0);
}

// -------------------------------------------------------------------------------- knock-outs and growth

template <class Family>
void GameManagerT<Family>::KnockOut(int slot) {
    engine::GameObject& bot = *this->bots[static_cast<size_t>(slot)];
    auto& gun = *bot.GetComponent<BulletSpawnerT<Family>>();
    gun.dead = true;
    gun.BotFiredEnd();
    if (gun.NamePanel) {
        scene().Destroy(*gun.NamePanel);
    }
    StartCoroutine(SetFalse(Fighter(&bot)));
    const std::string creditKey = std::to_string(gun.BotID);
    const std::string credit = PlayerPrefs::GetString(creditKey);
    if (credit == keys::kPlayerCredit) {
        CreditPlayer(gun.killCount);
        this->remainingBot -= 1;
        return;
    }
    if (PlayerPrefs::HasKey(creditKey) && !credit.empty()) {
        killerID = ParseSlot(credit);
        // "333", a slot beyond the lobby or an unreadable value credits nobody; the killer need not still
        // be in play.
        if (killerID >= 0 && killerID < static_cast<int>(this->bots.size()) &&
            this->bots[static_cast<size_t>(killerID)]) {
            CreditBot(killerID, gun.killCount);
        }
    }
    this->remainingBot -= 1;
    progressBarKillCounter += 1;
}

template <class Family>
void GameManagerT<Family>::CreditBot(int killerSlot, int victimKills) {
    engine::GameObject& killer = *this->bots[static_cast<size_t>(killerSlot)];
    botKillCount = victimKills + 1;
    if (static_cast<size_t>(killerSlot) < this->botTargetScale.size()) {
        this->botTargetScale[static_cast<size_t>(killerSlot)] =
            killer.transform().localScale() +
            glm::vec3(this->SizeIncreaseRate * static_cast<float>(botKillCount));
    }
    if (auto* growth = killer.GetComponent<PowerUpT<Family>>()) {
        growth->callPowerUp(botKillCount);
    }
}

template <class Family>
void GameManagerT<Family>::CreditPlayer(int victimKills) {
    const int v = victimKills + 1;
    const auto value = static_cast<float>(v);
    killCountForLeaderboard += 1;
    PlayerPrefs::SetInt(keys::kKillCountForLeaderboard, killCountForLeaderboard);
    MyLeaderboard::ReportScore(killCountForLeaderboard, MyLeaderboard::KillsLeaderboardId());
    if (tempCountFor15KillBooster < kFullCharge) {
        tempCountFor15KillBooster += 1;
        PlayerPrefs::SetInt(keys::kKillCountFor15KillBooster, tempCountFor15KillBooster);
        if (tempCountFor15KillBooster == kFullCharge) {
            ShowMadnessCharged(true);
        }
    }
    killCount += v;
    botKillCount = v;
    progressBarKillCounter += 1;
    playerTargetScale = glm::vec3(this->SizeIncreaseRate * value);
    boosterTargetScaleRate = 1.0f - 0.05f * value;
    if (playerMOve) {
        playerMOve->speed = SpeedAfterScoring(playerMOve->speed, this->firstSpeed, playerFirstKillBool, v);
    }
    playerFirstKillBool = true;
    if (playerShoot) {
        playerShoot->BulletForcePlayer += this->additionalPowerAfterMurder * value;
        playerShoot->BulletDestroyDistance += this->additionalDistanceAfterMurder * value;
        playerShoot->sideForceForBullet += this->additionalSideForceForBullet * value;
        playerShoot->killCount += 1;
    }
    if (playerMOve) {
        playerMOve->NamePanelHeight += v;
    }
    StartCoroutine(KillAnimation());
    if (PLayerRigid) {
        PLayerRigid->SetMass(PLayerRigid->mass() + this->additionalMass * value);
    }
    if (this->getMadBool) {
        tempKillCountForMadness += v;
    } else if (mainCamera) {
        cameraTargetPos = mainCamera->offset + glm::vec3(0.0f, 10.0f * value, -10.0f * value);
    }
}

template <class Family>
void GameManagerT<Family>::ShowMadnessCharged(bool charged) {
    UIManagerT<Family>* ui = Screens();
    if (!ui || !ui->PowerUpFor15KillButton) {
        return;
    }
    ui->ShowMadnessButton(charged);
    if (charged) {
        if (auto* animator = ui->PowerUpFor15KillButton->template GetComponent<engine::Animator>()) {
            animator->SetEnabled(true);
            animator->Play("PowerButtonAnim");
        }
    }
}

template <class Family>
engine::Routine GameManagerT<Family>::SetFalse(Fighter bot) {
    co_await engine::WaitForSeconds(kBotRemovalDelay);
    if (!bot) {
        co_return;
    }
    if (EnemyDeath) {
        EnemyDeath->transform().SetPosition(bot->transform().position());
        EnemyDeath->transform().SetLocalScale(bot->transform().localScale());
        EnemyDeath->Play();
    }
    bot->SetActive(false);
}

// ------------------------------------------------------------------------------------------ the kill freeze

template <class Family>
void GameManagerT<Family>::PauseGameForKillAnimation() {
    // Madness keeps the fighters as they are.
    if (!this->getMadBool) {
        if (playerMOve) {
            playerMOve->SetEnabled(false);
        }
        if (playerShoot) {
            playerShoot->SetEnabled(false);
        }
        if (PLayerRigid) {
            PLayerRigid->SetVelocity(glm::vec3(0.0f));
        }
        FreezeBots(true);
    }
    if (PlayerParticles) {
        PlayerParticles->Play();
    }
    this->playing = false;
    HoldBots(0.0f);
}

template <class Family>
engine::Routine GameManagerT<Family>::KillAnimation() {
    PauseGameForKillAnimation();
    co_await engine::WaitForSeconds(kStepSeconds);
    // The growth arrives in thirds; the field is read at each step, as a second kill may change it.
    const auto grow = [this] {
        if (realPlayer) {
            realPlayer->transform().SetLocalScale(realPlayer->transform().localScale() +
                                                  playerTargetScale / 3.0f);
        }
    };
    const auto still = [this] {
        if (PLayerRigid) {
            PLayerRigid->SetVelocity(glm::vec3(0.0f));
        }
    };
    still();
    grow();
    still();
    co_await engine::WaitForSeconds(kStepSeconds);
    grow();
    still();
    co_await engine::WaitForSeconds(kStepSeconds);
    grow();
    // The rings keep their size while the player grows.
    if (playerMOve && playerMOve->speedUpBoosterObject) {
        engine::Transform& ring = playerMOve->speedUpBoosterObject->transform();
        ring.SetLocalScale(ring.localScale() * boosterTargetScaleRate);
    }
    if (playerShoot && playerShoot->waterRangeObject) {
        engine::Transform& ring = playerShoot->waterRangeObject->transform();
        ring.SetLocalScale(ring.localScale() * boosterTargetScaleRate);
    }
    if (!gameWinBool) {
        this->playing = true;
        ContinueGame();
        HoldBots(1.0f);
    }
}

// ------------------------------------------------------------------------------------------------ madness

template <class Family>
void GameManagerT<Family>::GetMadCoroutine() {
    TempTimerForMad = StartCoroutine(GetMadTimer());
}

template <class Family>
engine::Routine GameManagerT<Family>::GetMadTimer() {
    if (playerShoot) {
        playerShoot->BulletDestroyDistance *= 6.0f;
        playerShoot->BulletForcePlayer *= 5.0f;
    }
    this->additionalDistanceAfterMurder *= 6.0f;
    PlayerPrefs::SetInt(keys::kKillCountFor15KillBooster, 0);
    ShowMadnessCharged(false);
    tempCountFor15KillBooster = 0;
    GetMad();
    if (PlayerParticles) {
        PlayerParticles->Play();
    }
    this->getMadBool = true;
    if (mainCamera) {
        mainCamera->offset *= 2.0f;
    }
    co_await engine::WaitForSeconds(kMadnessSeconds);
    this->getMadBool = false;
    ContinueGame();
    if (mainCamera) {
        mainCamera->offset /= 2.0f;
    }
    if (playerShoot) {
        playerShoot->BulletDestroyDistance /= 6.0f;
        playerShoot->BulletForcePlayer /= 5.0f;
    }
    this->additionalDistanceAfterMurder /= 6.0f;
    SetCameraPosition();
}

template <class Family>
void GameManagerT<Family>::GetMad() {
    if (UIManagerT<Family>* ui = Screens(); ui && ui->PowerUpFor15KillButton) {
        engine::Button& button = *ui->PowerUpFor15KillButton;
        if (auto* animator = button.GetComponent<engine::Animator>()) {
            animator->SetEnabled(false);
        }
        if (auto* image = button.GetComponent<engine::Image>()) {
            image->color = engine::Color(1.0f);
        }
    }
    if (playerMOve) {
        playerMOve->SetEnabled(false);
    }
    if (PLayerRigid) {
        PLayerRigid->SetVelocity(glm::vec3(0.0f));
    }
    // The bots' guns stay on: only their legs stop.
    FreezeBots(false);
}

template <class Family>
void GameManagerT<Family>::SetCameraPosition() {
    if (mainCamera) {
        const auto m = static_cast<float>(tempKillCountForMadness);
        cameraTargetPos = mainCamera->offset + glm::vec3(0.0f, 10.0f * m, -10.0f * m);
    }
}

template <class Family>
void GameManagerT<Family>::EndMadnessForRevival() {
    StopCoroutine(TempTimerForMad);
    TempTimerForMad = {};
    this->getMadBool = false;
    if (playerMOve) {
        playerMOve->SetEnabled(true);
    }
    if (mainCamera) {
        mainCamera->offset /= 2.0f;
    }
    if (playerShoot) {
        playerShoot->BulletDestroyDistance /= 6.0f;
        playerShoot->BulletForcePlayer /= 5.0f;
    }
    this->additionalDistanceAfterMurder /= 6.0f;
    for (const auto& bot : this->bots) {
        if (auto* movement = On<RandomMovementT<Family>>(bot)) {
            movement->SetEnabled(true);
        }
    }
}

// -------------------------------------------------------------------------------------------- the roster

template <class Family>
void GameManagerT<Family>::HoldBots(float animationSpeed) {
    for (const auto& bot : this->bots) {
        if (!bot) {
            continue;
        }
        if (engine::GameObject* model = BotModel(*bot)) {
            if (auto* animator = model->GetComponent<engine::Animator>()) {
                animator->speed = animationSpeed;
            }
        }
        SetVelocity(bot.Get(), glm::vec3(0.0f));
    }
}

template <class Family>
engine::GameObject* GameManagerT<Family>::BotModel(engine::GameObject& bot) const {
    // The bot template has three children before the model added at creation.
    constexpr int kModelChild = 3;
    return bot.transform().childCount() > kModelChild ? &bot.transform().GetChild(kModelChild).gameObject()
                                                      : nullptr;
}

template <class Family>
void GameManagerT<Family>::CreateSpawner(int index) {
    if (!spawnerPrefab || index >= static_cast<int>(spawnPoints.size())) {
        engine::Log::Line("GameManager: no bot template or spawn point for slot ", index);
        return;
    }
    engine::GameObject& bot =
        scene().Instantiate(*spawnerPrefab, spawnPoints[static_cast<size_t>(index)], engine::kIdentity);
    bot.transform().SetLocalScale(kStartScale);
    auto* gun = bot.GetComponent<BulletSpawnerT<Family>>();
    auto* movement = bot.GetComponent<RandomMovementT<Family>>();
    auto* growth = bot.GetComponent<PowerUpT<Family>>();
    if (static_cast<size_t>(index) >= this->bots.size()) {
        this->bots.resize(static_cast<size_t>(index) + 1);
    }
    this->bots[static_cast<size_t>(index)] = &bot;
    if (gun) {
        gun->BotID = index;
        gun->dead = false;
        gun->killCount = 0;
        gun->BotFire();
    }
    SetFieldOfView(bot);

    int gender = 0;
    if (!models.empty()) {
        modelIndex = runtime().random.Range(0, static_cast<int>(models.size()));
        engine::GameObject& model =
            scene().Instantiate(*models[static_cast<size_t>(modelIndex)], &bot.transform());
        model.transform().SetLocalPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        model.transform().SetLocalScale(glm::vec3(1.0f));
        if (const auto* marker = model.GetComponent<Gender>()) {
            gender = marker->gender;
        }
    }
    if (movement) {
        movement->Gender = gender;
    }
    // The scene checked at load that the table holds every gender its models carry; the guard keeps a
    // draw from ever running forever.
    if (_Bot_Name_Gender_Flag_Data && _Bot_Name_Gender_Flag_Data->HasGender(gender) && gun) {
        const Name_Gender_Flag& table = *_Bot_Name_Gender_Flag_Data;
        do {
            Name_Gender_Flag_Index = runtime().random.Range(0, table.GetCount());
        } while (table.GetGender(Name_Gender_Flag_Index) != gender);
        gun->botName = table.GetProperty(Name_Gender_Flag_Index).name;
        const int code = table.GetFlagCode(Name_Gender_Flag_Index);
        if (Flags_Data && code < Flags_Data->GetCount()) {
            gun->flag = Flags_Data->GetFlag(code);
        }
    }
    if (auto* body = bot.GetComponent<engine::Rigidbody>()) {
        body->SetMass(kStartMass);
    }
    const int startingKills =
        static_cast<size_t>(index) < botsKillCounts.size() ? botsKillCounts[static_cast<size_t>(index)] : 0;
    if (growth) {
        growth->firstKillBool = false;
    }
    if (gun) {
        gun->killCount = startingKills;
    }
    if (growth) {
        growth->initializeSpecs(startingKills);
    }
    if (engine::GameObject* model = BotModel(bot)) {
        if (auto* animator = model->GetComponent<engine::Animator>()) {
            animator->speed = 1.0f;
        }
    }
    PlayerPrefs::SetString(std::to_string(index), "");
}

template <class Family>
void GameManagerT<Family>::SetFieldOfView(engine::GameObject& bot) {
    auto* sight = bot.GetComponent<BotFieldOfViewT<Family>>();
    if (!sight) {
        return;
    }
    struct Setting {
        int level;
        float radius;
        float angle;
    };
    constexpr Setting kByLevel[] = {{3, 17, 47}, {5, 19, 49}, {7, 21, 51}, {9, 23, 53}, {11, 25, 55}};
    for (const Setting& setting : kByLevel) {
        if (LEVEL == setting.level) {
            sight->viewRadius = setting.radius;
            sight->viewAngle = setting.angle;
            return;
        }
    }
    if (LEVEL >= 17) {
        sight->viewRadius = 26.0f;
        sight->viewAngle = 60.0f;
    }
}

template <class Family>
void GameManagerT<Family>::SetBotPower(engine::GameObject& bot) {
    auto* gun = bot.GetComponent<BulletSpawnerT<Family>>();
    if (!gun) {
        return;
    }
    gun->BulletForceBot0 = BotWaterForceForLevel(LEVEL);
}

// ------------------------------------------------------------------------------------------ end of match

template <class Family>
engine::Animator* GameManagerT<Family>::PlayerAnimator() const {
    if (!realPlayer || realPlayer->transform().childCount() == 0) {
        return nullptr;
    }
    engine::Transform& player = realPlayer->transform();
    return player.GetChild(player.childCount() - 1).gameObject().GetComponent<engine::Animator>();
}

template <class Family>
void GameManagerT<Family>::gameOver() {
    PlayerPrefs::Save();
    if (playerMOve) {
        Show(playerMOve->NamePanel, false);
    }
    if (playerShoot) {
        playerShoot->PlayerFiredEnd();
    }
    this->playing = false;
    PlayerPrefs::SetInt(keys::kPlaying, 0);
    HoldBots(0.0f);
    if (secondChanceBool && secondChanceTimerBool) {
        StartCoroutine(GameOverTimer());
    } else {
        StartCoroutine(secondChanceTimerCoroutine());
    }
}

template <class Family>
void GameManagerT<Family>::ShowPlayerDeath() {
    if (realPlayer) {
        realPlayer->SetActive(false);
        if (PlayerDeath) {
            PlayerDeath->transform().SetPosition(realPlayer->transform().position());
            PlayerDeath->transform().SetLocalScale(realPlayer->transform().localScale());
            PlayerDeath->Play();
        }
    }
    HapticPulse();
}

template <class Family>
engine::Routine GameManagerT<Family>::secondChanceTimerCoroutine() {
    dead = true;
    co_await engine::WaitForSeconds(kDeathDelay);
    ShowPlayerDeath();
    co_await engine::WaitForSeconds(kDeathEffectSeconds);
    if (UIManagerT<Family>* ui = Screens()) {
        ui->closeKillCounterPanel();
        ui->openSecondChanceMenu();
    }
    secondChanceBool = true;
}

template <class Family>
engine::Routine GameManagerT<Family>::GameOverTimer() {
    dead = true;
    co_await engine::WaitForSeconds(kDeathDelay);
    if (UIManagerT<Family>* ui = Screens()) {
        ui->closeKillCounterPanel();
    }
    ShowPlayerDeath();
    co_await engine::WaitForSeconds(kDeathEffectSeconds);
    if (UIManagerT<Family>* ui = Screens()) {
        ui->openGameLoseMenu();
    }
    FillLoseLabels();
}

template <class Family>
void GameManagerT<Family>::OfferRanOut() {
    if (UIManagerT<Family>* ui = Screens()) {
        ui->closeSecondChanceMenu();
        ui->openGameLoseMenu();
    }
    FillLoseLabels();
    secondChanceTimerBool = true;
}

template <class Family>
void GameManagerT<Family>::FillLoseLabels() {
    UIManagerT<Family>* ui = Screens();
    if (!ui) {
        return;
    }
    SetText(ui->killCountText, std::to_string(killCount));
    SetText(ui->rankText, std::to_string(this->remainingBot + 1));
    std::string killer = "Yourself";
    if (PlayerPrefs::HasKey(keys::kPlayerCredit)) {
        const int slot = ParseSlot(PlayerPrefs::GetString(keys::kPlayerCredit));
        if (slot >= 0 && slot < static_cast<int>(this->bots.size())) {
            if (const auto* gun = On<BulletSpawnerT<Family>>(this->bots[static_cast<size_t>(slot)])) {
                killer = gun->botName;
            }
        }
    }
    SetText(ui->killedByText, killer);
}

template <class Family>
void GameManagerT<Family>::GiveSecondChance() {
    AdManager::CompleteRewardedAdForSecondChance.Subscribe(this,
                                                           [this] { OnCompleteRewardedAdForSecondChance(); });
    if (AdManager::Instance) {
        AdManager::Instance->ShowRewardedAdForSecondChance();
    }
}

template <class Family>
void GameManagerT<Family>::OnCompleteRewardedAdForSecondChance() {
    AdManager::CompleteRewardedAdForSecondChance.Unsubscribe(this);
    if (UIManagerT<Family>* ui = Screens()) {
        ui->openSecondChanceContinue();
    }
    secondChanceTimerBool = true;
    secondChanceTimer = 5.0f;
    if (AdManager::Instance) {
        AdManager::Instance->secondChanceClicked = false;
    }
}

template <class Family>
void GameManagerT<Family>::RewardedWatched() {
    if (this->getMadBool) {
        EndMadnessForRevival();
    }
    dead = false;
    if (realPlayer) {
        realPlayer->SetActive(true);
        realPlayer->transform().SetPosition(firstPos);
    }
    if (playerShoot) {
        playerShoot->PlayerFire();
    }
    secondChanceTimerBool = true;
    if (UIManagerT<Family>* ui = Screens()) {
        ui->closeSecondChanceMenu();
    }
    StartCoroutine(CountBackward());
}

template <class Family>
void GameManagerT<Family>::gameWin() {
    this->playing = false;
    gameWinBool = true;
    PlayerPrefs::SetInt(keys::kPlaying, 0);
    allbotsAreDead = false;
    if (playerShoot) {
        playerShoot->PlayerFiredEnd();
        Show(playerShoot->waterRangeObject, false);
    }
    if (playerMOve) {
        Show(playerMOve->speedUpBoosterObject, false);
        playerMOve->SetEnabled(false);
    }
    if (PLayerRigid) {
        PLayerRigid->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    }
    if (engine::GameObject* pickups = scene().FindWithTag("emptyBoosterItem")) {
        for (int i = 0; i < pickups->transform().childCount(); ++i) {
            scene().Destroy(pickups->transform().GetChild(i).gameObject());
        }
    }
    if (realPlayer && realPlayer->transform().childCount() >= 3 && mainCamera) {
        engine::Transform& player = realPlayer->transform();
        const int count = player.childCount();
        engine::GameObject& shotPoint = player.GetChild(count - 2).gameObject();
        engine::GameObject& levelUp = player.GetChild(count - 3).gameObject();
        mainCamera->transform().SetPosition(shotPoint.transform().position());
        levelUp.SetActive(true);
        if (auto* animator = levelUp.GetComponent<engine::Animator>()) {
            animator->Play("Level_Up");
        }
        mainCamera->transform().LookAt(levelUp.transform().position());
    }
    StartCoroutine(GameWinTimer());
    if (engine::Animator* animator = PlayerAnimator()) {
        animator->speed = 0.0f;
    }
    PlayerPrefs::Save();
}

template <class Family>
engine::Routine GameManagerT<Family>::GameWinTimer() {
    if (IsMilestoneLevel(LEVEL)) {
        AnalyticsControl::TrackMilestone(LEVEL);
    }
    if (classicOrSurvive == 2) {
        PlayerPrefs::SetInt(keys::kLevelSurvive, LEVEL + 1);
    } else {
        MyLeaderboard::ReportScore(LEVEL, MyLeaderboard::LevelsLeaderboardId());
        PlayerPrefs::SetInt(keys::kLevelClassic, LEVEL + 1);
    }
    if (playerMOve) {
        Show(playerMOve->NamePanel, false);
    }
    if (UIManagerT<Family>* ui = Screens()) {
        ui->closeKillCounterPanel();
    }
    co_await engine::WaitForSeconds(1.0f);
    UIManagerT<Family>* ui = Screens();
    if (ui && playerShoot) {
        SetText(ui->killCountText, std::to_string(playerShoot->killCount));
    }
    if (!IsMedalLevel(LEVEL)) {
        if (ui) {
            if (LEVEL % 3 == 0 && PlayerPrefs::GetInt(keys::kRate) != 1) {
                ui->openRateMenu();
            } else {
                ui->openGameWinMenu();
            }
        }
        co_return;
    }
    if (ui) {
        ui->openGameWinMenu();
    }
    medal = PlayerPrefs::GetInt(keys::kMedal);
    degree = PlayerPrefs::GetInt(keys::kDegree, -1);
    const std::optional<Rank> next = AdvanceRank({medal, degree});
    if (!next) {
        // Past Challenge IV: nothing is stored, the rank stays at the top.
        medal = kTopMedal + 1;
        if (ui) {
            ui->openGameWinMenu();
        }
        co_return;
    }
    medal = next->medal;
    degree = next->degree;
    if (MedalPanels::Instance && medal < static_cast<int>(MedalPanels::Instance->medalPanels.size())) {
        if (engine::GameObject* panel =
                MedalPanels::Instance->medalPanels[static_cast<size_t>(medal)].Get()) {
            panel->SetActive(true);
            if (auto* animator = panel->GetComponent<engine::Animator>()) {
                animator->SetEnabled(true);
                animator->Play(std::to_string(degree));
            }
        }
    }
    StartCoroutine(closeAnimationObject(medal));
    PlayerPrefs::SetInt(keys::kMedal, medal);
    PlayerPrefs::SetInt(keys::kDegree, degree);
}

template <class Family>
engine::Routine GameManagerT<Family>::closeAnimationObject(int index) {
    co_await engine::WaitForSeconds(kMedalSeconds);
    if (MedalPanels::Instance) {
        auto& panels = MedalPanels::Instance->medalPanels;
        if (medal >= 0 && medal < static_cast<int>(panels.size()) && panels[static_cast<size_t>(medal)]) {
            if (auto* animator = panels[static_cast<size_t>(medal)]->GetComponent<engine::Animator>()) {
                animator->SetEnabled(false);
            }
        }
        if (index >= 0 && index < static_cast<int>(panels.size())) {
            Show(panels[static_cast<size_t>(index)], false);
        }
    }
    if (UIManagerT<Family>* ui = Screens()) {
        ui->openGameWinMenu();
    }
}

// ----------------------------------------------------------------------------------------- level changes

template <class Family>
void GameManagerT<Family>::LoadNextLevel() {
    PlayerPrefs::SetInt(keys::kNextLevel, 1);
    runtime().LoadScene(NextLevelScene(LEVEL, runtime().activeSceneIndex(), runtime().random));
}

template <class Family>
void GameManagerT<Family>::RestartGame2() {
    runtime().time.SetTimeScale(1.0f);
    PlayerPrefs::SetInt(keys::kRestart, 1);
    runtime().LoadScene(runtime().activeSceneIndex());
}

template <class Family>
void GameManagerT<Family>::RestartGame() {
    runtime().time.SetTimeScale(1.0f);
    if (playerMOve) {
        playerMOve->SetEnabled(true);
    }
    if (playerShoot) {
        playerShoot->SetEnabled(true);
    }
    for (const auto& bot : this->bots) {
        if (auto* movement = On<RandomMovementT<Family>>(bot)) {
            movement->SetEnabled(true);
        }
        if (auto* gun = On<BulletSpawnerT<Family>>(bot)) {
            gun->SetEnabled(true);
        }
    }
    ReplyGame();
}

template <class Family>
void GameManagerT<Family>::ReplyGame() {
    this->restartGameBool = true;
    playerFirstKillBool = false;
    if (mainCamera) {
        mainCamera->transform().SetPosition(mainCamera->firstPos);
        mainCamera->offset = mainCamera->firstOffset;
    }
    if (realPlayer) {
        realPlayer->SetActive(true);
        realPlayer->transform().SetRotation(engine::kIdentity);
    }
    if (playerShoot) {
        playerShoot->PlayerFire();
        playerShoot->BulletForcePlayer = firstPower;
        playerShoot->BulletDestroyDistance = firstDistance;
    }
    if (PLayerRigid) {
        PLayerRigid->SetMass(kStartMass);
    }
    if (playerMOve) {
        if (playerMOve->ring) {
            playerMOve->ring->Play();
        }
        if (playerMOve->rotateRing) {
            playerMOve->rotateRing->Play();
        }
        playerMOve->speed = this->firstSpeed;
    }
    if (realPlayer) {
        realPlayer->transform().SetPosition(firstPos);
        realPlayer->transform().SetLocalScale(kStartScale);
    }
    if (PLayerRigid) {
        PLayerRigid->SetVelocity(glm::vec3(0.0f));
    }
    killCount = 0;
    progressBarKillCounter = 0;
    if (playerShoot) {
        playerShoot->killCount = 0;
    }
    dead = false;
    this->remainingBot = numberOfSpawners;
    for (int i = 0; i < numberOfSpawners && i < static_cast<int>(this->bots.size()); ++i) {
        engine::GameObject* bot = this->bots[static_cast<size_t>(i)].Get();
        if (!bot) {
            continue;
        }
        bot->SetActive(true);
        if (static_cast<size_t>(i) < spawnPoints.size()) {
            bot->transform().SetPosition(spawnPoints[static_cast<size_t>(i)]);
        }
        bot->transform().SetLocalScale(kStartScale);
        bot->transform().SetRotation(engine::kIdentity);
        if (auto* gun = bot->GetComponent<BulletSpawnerT<Family>>()) {
            gun->dead = false;
            gun->BotFire();
            gun->BulletForceBot0 = firstPower;
            gun->BulletDestroyDistance = firstDistance;
            gun->killCount = 0;
        }
        if (auto* body = bot->GetComponent<engine::Rigidbody>()) {
            body->SetVelocity(glm::vec3(0.0f));
            body->SetMass(kStartMass);
        }
        if (auto* movement = bot->GetComponent<RandomMovementT<Family>>()) {
            movement->speed = this->firstSpeed;
            movement->AiOptions = runtime().random.Range(0, 2);
        }
        if (auto* growth = bot->GetComponent<PowerUpT<Family>>()) {
            growth->firstKillBool = false;
        }
    }
    StartCoroutine(CountBackward());
}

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
    out.Field("numberOfSpawners", numberOfSpawners);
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
    out.Field("enemyPoints", this->enemyPoints);
    out.Field("spawnPoints", spawnPoints);
}

template class GameManagerT<Family0>;
