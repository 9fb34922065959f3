// match/GameManager.h: the match controller, one per arena scene. It owns one match from scene load to
// win or loss: mode and level, routing to the pre-match menu, the player's reset, then once per frame, in
// this order, madness, the second-chance offer, the survive clock, the countdown, the player's fall, the
// camera, the bots' falls and the win test. Pause and resume are its own; the rest is done by its parts,
// each in its own file: the roster (MatchRoster), the countdown and joined feed (CountdownAndFeed),
// knock-outs with growth and the kill freeze (KnockOuts), madness (Madness), and the end of the match
// with the second chance and the change of level (MatchEnd). The parts differ by family only through
// match/MatchRules.h.
//
// Other arena components find it by the tag "manager" (or the object name "GameManager") and read its
// public state (match/MatchState.h); the screens reach it through MatchActions.
#pragma once

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"

#include "game/MatchState.h"
#include "match/CountdownAndFeed.h"
#include "match/KnockOuts.h"
#include "match/Madness.h"
#include "match/MatchEnd.h"
#include "match/MatchEvents.h"
#include "match/MatchRoster.h"
#include "screens/MatchActions.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace engine {
class Animator;
class ParticleSystem;
class Rigidbody;
} // namespace engine

class CameraController;
class Flags;
class Name_Gender_Flag;
template <class Family>
class ShootT;
template <class Family>
class MoveSpinnerT;
template <class Family>
class BoosterGeneratorT;
template <class Family>
class UIManagerT;

template <class Family>
class GameManagerT : public engine::Component,
                     public MatchStateT<Family>,
                     public LobbyWiring<Family>,
                     public MatchActions {
public:
    static inline GameManagerT* Instance = nullptr;

    // Pause works in the countdown and in play (the kill freeze included), never once the match is over.
    bool CanPause() const;

    // Wiring, set by the scene.
    engine::Ref<CameraController> mainCamera;
    // The level of this arena; replaced at wake-up by the saved counter of the mode when that is above 90.
    int LEVEL = 1;
    engine::Ref<engine::GameObject> realPlayer;
    engine::Ref<engine::Rigidbody> PLayerRigid; // the name is kept as the scenes and tools know it
    engine::Ref<ShootT<Family>> playerShoot;
    engine::Ref<MoveSpinnerT<Family>> playerMOve; // the name is kept as the scenes and tools know it
    engine::Ref<engine::ParticleSystem> PlayerParticles;
    // The lobby's counts, templates and places are the LobbyWiring's; per bot slot, its starting kills.
    std::vector<int> botsKillCounts;
    std::vector<const engine::Template*> botModels;
    engine::Ref<engine::ParticleSystem> PlayerDeath;
    engine::Ref<engine::ParticleSystem> EnemyDeath;
    // The identity table and the flag pictures (designer data, set once by the scene).
    void SetIdentityData(const Name_Gender_Flag* names, const Flags* flags) {
        _Bot_Name_Gender_Flag_Data = names;
        Flags_Data = flags;
    }

    // Tuning.
    float surviveTime = 120.0f;
    float timeLeft = 3.0f;
    float secondChanceTimer = 5.0f;

    // Match state.
    int classicOrSurvive = 1;
    bool countBool = false;
    bool dead = false;
    bool allbotsAreDead = false;
    bool gameWinBool = false;
    bool secondChanceBool = false;
    bool secondChanceTimerBool = false;
    int killCount = 0;
    int progressBarKillCounter = 0;
    int killerID = 0;
    int botKillCount = 0;
    int tempCountFor15KillBooster = 0;
    int killCountForLeaderboard = 0;
    float firstPower = 0.0f;
    float firstDistance = 0.0f;
    glm::vec3 firstPos{0.0f};
    glm::vec3 cameraTargetPos{0.0f};
    engine::Ref<BoosterGeneratorT<Family>> booster;
    std::vector<const engine::Template*> models;
    std::vector<glm::vec3> speeds;
    bool playerFirstKillBool = false;
    glm::vec3 playerTargetScale{0.0f};
    float boosterTargetScaleRate = 1.0f;
    int tempKillCountForMadness = 0;
    engine::RoutineHandle TempTimerForMad;
    int medal = 0;
    int degree = -1;
    std::string surviveMinutes;
    std::string surviveSeconds;
    int modelIndex = 0;
    int Name_Gender_Flag_Index = 0;

    // Button operations (MatchActions).
    void PlayGameWithBooster() override;
    void PlayGame() override;
    void StartGameAfterIntAd() override;
    void PauseGame() override;
    void ContinueGame() override;
    void RestartGame2() override;
    void LoadNextLevel() override;
    void GiveSecondChance() override;
    void RewardedWatched() override;
    void GetMadCoroutine() override;

    // In-place replay: public, bound by no control in the game; the arenas of regions have none.
    void ReplyGame() requires(!kHasRegions<Family>);
    void RestartGame() requires(!kHasRegions<Family>);
    // Sets a bot's base water force from the level; public, called by no match step.
    void SetBotPower(engine::GameObject& bot);

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    // The controller's parts: each owns one job and works on the controller's published state.
    friend class MatchRoster<Family>;
    friend class CountdownAndFeed<Family>;
    friend class KnockOuts<Family>;
    friend class Madness<Family>;
    friend class MatchEnd<Family>;
    friend class MatchEvents<Family>;

    void StartMatch(bool withPreMatchChoices);
    void RunSurviveClock(float dt);
    void EaseCamera(float dt);
    // The player's fighter stops where it is, its movement and gun off; and back on.
    void HoldPlayer();
    void ReleasePlayer();

    UIManagerT<Family>* Screens() const { return UIManagerT<Family>::Instance; }

    const Name_Gender_Flag* _Bot_Name_Gender_Flag_Data = nullptr;
    const Flags* Flags_Data = nullptr;

    MatchRoster<Family> roster{*this};
    CountdownAndFeed<Family> countdown{*this};
    KnockOuts<Family> knockOuts{*this};
    Madness<Family> madness{*this};
    MatchEnd<Family> matchEnd{*this};
    MatchEvents<Family> events{*this};
};

class GameManager final : public GameManagerT<Family0> {};
// The controller of the arenas divided into regions: its lobby is created region by region (LobbyWiring),
// and its match differs from the plain one by its family's rules (match/MatchRules.h).
class GameManager1 final : public GameManagerT<Family1> {};
