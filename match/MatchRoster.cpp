// match/MatchRoster.cpp: the lobby of bots in a match.
#include "match/MatchRoster.h"

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "bots/BotFieldOfView.h"
#include "bots/Flags.h"
#include "bots/Gender.h"
#include "bots/Name_Gender_Flag.h"
#include "bots/PowerUp.h"
#include "bots/RandomMovement.h"
#include "combat/BulletSpawner.h"
#include "game/LevelProgression.h"
#include "match/Fighters.h"
#include "match/GameManager.h"
#include "match/GameManager2.h"
#include "match/MatchRules.h"

using fighters::kStartMass;
using fighters::kStartScale;
using fighters::On;

namespace {

// A missing model or one without an animator is skipped, so callers can pass what BotModel returns
// unchecked.
void SetAnimationSpeed(engine::GameObject* model, float speed) {
    if (auto* animator = model ? model->GetComponent<engine::Animator>() : nullptr) {
        animator->speed = speed;
    }
}

} // namespace

// The list is rebuilt from nothing and leaves out templates with the player model's tag, so no bot
// shares the player's look. Spawn draws from it, so this has to run before the lobby is created;
// with an empty list bots get no model.
template <class Family>
void MatchRoster<Family>::PickBotLooks() {
    match.models.clear();
    const std::string playerTag = match.PlayerModel ? match.PlayerModel->tag : std::string();
    for (const engine::Template* model : match.botModels) {
        if (model && model->tag() != playerTag) {
            match.models.push_back(model);
        }
    }
}

// Families with regions hold one bot count per region, the others a single count. Counts of {2, 3}
// make five bots, and k starts again at 0 in the second region because it picks a place within
// that region.
template <class Family>
void MatchRoster<Family>::CreateLobby() {
    if constexpr (kHasRegions<Family>) {
        for (int region = 0; region < static_cast<int>(match.numberOfSpawners.size()); ++region) {
            for (int k = 0; k < match.numberOfSpawners[static_cast<size_t>(region)]; ++k) {
                CreateSpawner(k, region);
            }
        }
    } else {
        for (int i = 0; i < match.numberOfSpawners; ++i) {
            CreateSpawner(i);
        }
    }
}

// The index is both the bot's slot in match.bots and its spawn point. A slot without a template or
// a point is logged and skipped, and the rest of the lobby is still made.
template <class Family>
void MatchRoster<Family>::CreateSpawner(int index) requires(!kHasRegions<Family>) {
    // Guarded as well as constrained: clang 14 compiles the body for every family instantiated.
    if constexpr (!kHasRegions<Family>) {
        if (!match.spawnerPrefab || index >= static_cast<int>(match.spawnPoints.size())) {
            engine::Log::Line("GameManager: no bot template or spawn point for slot ", index);
            return;
        }
        Spawn(index, *match.spawnerPrefab, match.spawnPoints[static_cast<size_t>(index)]);
    }
}

// The index here is only the place within the region; the slot comes from match.botIndex, which
// runs on across regions. With counts {2, 3} and botIndex starting at 0, the first bot of region 1
// has index 0 but slot 2. A skipped bot does not advance botIndex, so the slots stay without gaps.
template <class Family>
void MatchRoster<Family>::CreateSpawner(int index, int regionID) requires kHasRegions<Family> {
    // Guarded as well as constrained: clang 14 compiles the body for every family instantiated.
    if constexpr (kHasRegions<Family>) {
        const auto region = static_cast<size_t>(regionID);
        const engine::Template* prefab =
            region < match.spawnerPrefab.size() ? match.spawnerPrefab[region] : nullptr;
        const std::vector<glm::vec3>* places =
            region < match.spawnPoints.size() ? &match.spawnPoints[region].spawnPoints : nullptr;
        if (!prefab || !places || index >= static_cast<int>(places->size())) {
            engine::Log::Line("GameManager1: no bot template or spawn point for bot ", index, " of region ",
                              regionID);
            return;
        }
        engine::GameObject& bot = Spawn(match.botIndex, *prefab, (*places)[static_cast<size_t>(index)]);
        if (auto* movement = bot.GetComponent<RandomMovementT<Family>>()) {
            movement->regionID = regionID;
        }
        match.botIndex += 1;
    }
}

// Only a match run by GameManager2 has these point lists; for others, or a bot without a patrol,
// nothing happens. The larger list sets the room: with 12 and 8 points, 12 are reserved. Reserving
// changes capacity only, not the targets themselves.
template <class Family>
void MatchRoster<Family>::MakeRoomForPatrolPoints(engine::GameObject& bot) {
    // A tile's warning hands every bot the points that are left (GameManager2::SetPoints); lists sized
    // for all of them now keep that frame from allocating.
    auto* manager = dynamic_cast<GameManager2*>(&match);
    auto* patrol = bot.GetComponent<engine::Patrol>();
    if (!manager || !patrol) {
        return;
    }
    const size_t most = std::max(manager->enemyPoints2.size(), manager->enemyPoints.size());
    patrol->targets.reserve(most);
    manager->tempList.reserve(most);
}

// This builds one bot in dependent steps: its slot, then its model, the gender read from that
// model, a name and flag matching the gender, and last its kills and the size and strength that
// follow from them.
template <class Family>
engine::GameObject& MatchRoster<Family>::Spawn(int index, const engine::Template& prefab,
                                               const glm::vec3& place) {
    engine::Scene& scene = match.scene();
    engine::Random& random = match.runtime().random;
    engine::GameObject& bot = scene.Instantiate(prefab, place, engine::kIdentity);
    bot.transform().SetLocalScale(kStartScale);
    auto* gun = bot.GetComponent<BulletSpawnerT<Family>>();
    auto* movement = bot.GetComponent<RandomMovementT<Family>>();
    auto* growth = bot.GetComponent<PowerUpT<Family>>();
    // The list only grows, so a slot beyond the end is made on demand and the bots already placed
    // keep theirs.
    if (static_cast<size_t>(index) >= match.bots.size()) {
        match.bots.resize(static_cast<size_t>(index) + 1);
    }
    match.bots[static_cast<size_t>(index)] = &bot;
    if constexpr (kWalksPaths<Family>) {
        MakeRoomForPatrolPoints(bot);
    }
    if (gun) {
        gun->JoinLobby(index);
    }
    SetFieldOfView(bot);

    int gender = 0;
    if (!match.models.empty()) {
        // The upper bound is not drawn: four models give 0 to 3, each a valid index. The draw uses
        // the match's shared random source, so adding or moving a draw shifts every later one.
        match.modelIndex = random.Range(0, static_cast<int>(match.models.size()));
        // The model becomes a child of the bot, so its offset and scale are relative and it grows
        // with the bot.
        engine::GameObject& model =
            scene.Instantiate(*match.models[static_cast<size_t>(match.modelIndex)], &bot.transform());
        model.transform().SetLocalPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        model.transform().SetLocalScale(glm::vec3(1.0f));
        if (const auto* marker = model.GetComponent<Gender>()) {
            gender = marker->gender;
        }
    }
    if (movement) {
        movement->SetGender(gender);
    }
    // The scene checked at load that the table holds every gender its models carry; the guard keeps a
    // draw from ever running forever.
    const Name_Gender_Flag* identities = match._Bot_Name_Gender_Flag_Data;
    if (identities && identities->HasGender(gender) && gun) {
        int& drawn = match.Name_Gender_Flag_Index;
        // Rows are redrawn until one has the model's gender, which gives each matching row the
        // same chance. With 4 matching rows out of 10 that takes 2.5 draws on average, so the
        // number of draws differs from bot to bot.
        do {
            drawn = random.Range(0, identities->GetCount());
        } while (identities->GetGender(drawn) != gender);
        const int code = identities->GetFlagCode(drawn);
        const Flags* flags = match.Flags_Data;
        // A flag code past the end of the table still leaves the bot its name, with a null flag.
        if (flags && code < flags->GetCount()) {
            const engine::Sprite& flag = flags->GetFlag(code);
            gun->TakeIdentity(identities->GetProperty(drawn).name, &flag);
        } else {
            gun->TakeIdentity(identities->GetProperty(drawn).name, nullptr);
        }
    }
    if (auto* body = bot.GetComponent<engine::Rigidbody>()) {
        body->SetMass(kStartMass);
    }
    const auto slot = static_cast<size_t>(index);
    // A slot beyond the list of kill counts starts from 0. The gun and the growth component below
    // get the same number and must stay in step.
    const int startingKills = slot < match.botsKillCounts.size() ? match.botsKillCounts[slot] : 0;
    if (growth) {
        growth->ResetFirstKill();
    }
    if (gun) {
        gun->SetKills(startingKills);
    }
    if (growth) {
        growth->initializeSpecs(startingKills);
    }
    SetAnimationSpeed(BotModel(bot), 1.0f);
    // Preferences outlast a match, so whatever an earlier one stored under this slot's number,
    // such as key "3", is overwritten before the slot is used again.
    engine::PlayerPrefs::SetString(std::to_string(index), "");
    return bot;
}

// The table is matched by exact level, not by range: level 5 gets radius 19 and angle 49, while
// levels 4 and 12 to 16 keep the sight the bot's template came with. From level 17 on the sight
// stays at 26 and 60.
template <class Family>
void MatchRoster<Family>::SetFieldOfView(engine::GameObject& bot) const {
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
        if (match.LEVEL == setting.level) {
            sight->SetSight(setting.radius, setting.angle);
            return;
        }
    }
    if (match.LEVEL >= 17) {
        sight->SetSight(26.0f, 60.0f);
    }
}

// The force depends on the level alone, not on the bot's kills. Spawn does not call this, so it
// has to be applied separately.
template <class Family>
void MatchRoster<Family>::SetBotPower(engine::GameObject& bot) const {
    if (auto* gun = bot.GetComponent<BulletSpawnerT<Family>>()) {
        gun->SetBaseWaterForce(BotWaterForceForLevel(match.LEVEL));
    }
}

// The model is found by its position among the bot's children: if kModelChild is 2, the bot needs
// at least three. Adding or reordering children in a bot template changes what this returns, so
// the family's constant must follow.
template <class Family>
engine::GameObject* MatchRoster<Family>::BotModel(engine::GameObject& bot) const {
    constexpr int kModelChild = MatchRules<Family>::kBotModelChild;
    return bot.transform().childCount() > kModelChild ? &bot.transform().GetChild(kModelChild).gameObject()
                                                      : nullptr;
}

template <class Family>
void MatchRoster<Family>::PlayRunAnimations() {
    for (const auto& bot : match.bots) {
        if (engine::GameObject* model = bot ? BotModel(*bot) : nullptr) {
            if (auto* animator = model->GetComponent<engine::Animator>()) {
                // The speed is set along with the state because HoldBots or HoldWalkers may have
                // left the animator at 0, where the run would not move.
                animator->Play("RunRun");
                animator->speed = 1.0f;
            }
        }
    }
}

// This is a single stop, not a lock: movement and guns stay enabled and may set a new velocity
// later. FreezeBots is the one that disables them.
template <class Family>
void MatchRoster<Family>::HoldBots(float animationSpeed) {
    for (const auto& bot : match.bots) {
        if (!bot) {
            continue;
        }
        SetAnimationSpeed(BotModel(*bot), animationSpeed);
        fighters::SetVelocity(bot.Get(), glm::vec3(0.0f));
    }
}

// With stopGuns false the bots stand still but keep shooting. With record true each velocity is
// kept under the bot's slot for ResumeBots.
template <class Family>
void MatchRoster<Family>::FreezeBots(bool stopGuns, bool record) {
    for (size_t i = 0; i < match.bots.size(); ++i) {
        engine::GameObject* bot = match.bots[i].Get();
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
            // The velocity must be read before it is zeroed below. match.speeds is not grown here,
            // so slots past its size are not recorded; a recording made while the bots already
            // stand still stores zeros.
            if (record && i < match.speeds.size()) {
                match.speeds[i] = body->velocity();
            }
            body->SetVelocity(glm::vec3(0.0f));
        }
    }
}

// This undoes FreezeBots for movement and guns alike, whether or not the guns had been stopped.
// Each bot gets back the velocity in match.speeds, and a slot beyond that list keeps the one it
// has.
template <class Family>
void MatchRoster<Family>::ResumeBots() {
    for (size_t i = 0; i < match.bots.size(); ++i) {
        engine::GameObject* bot = match.bots[i].Get();
        if (!bot) {
            continue;
        }
        if (auto* movement = bot->GetComponent<RandomMovementT<Family>>()) {
            movement->SetEnabled(true);
            if constexpr (MatchRules<Family>::kResumeDrawsNewTargets) {
                const WanderPointList& wanderPoints = match.enemyPoints;
                // An empty list has no index to draw, so the bot keeps its target.
                if (!wanderPoints.empty()) {
                    // A point taken out of play (a fallen tile's) is no target: the bot keeps the one it had.
                    const engine::Ref<engine::GameObject>& drawn = wanderPoints[static_cast<size_t>(
                        match.runtime().random.Range(0, static_cast<int>(wanderPoints.size())))];
                    if (drawn) {
                        movement->SetTarget(drawn);
                    }
                }
            }
        }
        if (auto* gun = bot->GetComponent<BulletSpawnerT<Family>>()) {
            gun->SetEnabled(true);
        }
        if (i < match.speeds.size()) {
            fighters::SetVelocity(bot, match.speeds[i]);
        }
        SetAnimationSpeed(BotModel(*bot), 1.0f);
    }
}

// The partner of a freeze that left the guns on: only movement comes back, and velocity and
// animation are not touched.
template <class Family>
void MatchRoster<Family>::ReleaseBotLegs() {
    for (const auto& bot : match.bots) {
        if (auto* movement = On<RandomMovementT<Family>>(bot)) {
            movement->SetEnabled(true);
        }
    }
}

// Unlike ResumeBots this restores no velocity, draws no target and leaves the animation speed
// alone.
template <class Family>
void MatchRoster<Family>::EnableBots() {
    for (const auto& bot : match.bots) {
        if (auto* movement = On<RandomMovementT<Family>>(bot)) {
            movement->SetEnabled(true);
        }
        if (auto* gun = On<BulletSpawnerT<Family>>(bot)) {
            gun->SetEnabled(true);
        }
    }
}

template <class Family>
void MatchRoster<Family>::RestartGuns() {
    for (const auto& bot : match.bots) {
        if (auto* gun = On<BulletSpawnerT<Family>>(bot)) {
            gun->SetEnabled(true);
        }
    }
}

template <class Family>
void MatchRoster<Family>::ResetForReplay() requires(!kHasRegions<Family>) {
    // Guarded as well as constrained: clang 14 compiles the body for every family instantiated.
    if constexpr (!kHasRegions<Family>) {
        // The loop stops at the shorter of the configured count and the slots made. The bots are
        // reused, not created again, so each keeps its model, name and flag.
        for (int i = 0; i < match.numberOfSpawners && i < static_cast<int>(match.bots.size()); ++i) {
            engine::GameObject* bot = match.bots[static_cast<size_t>(i)].Get();
            if (!bot) {
                continue;
            }
            bot->SetActive(true);
            // A slot with no spawn point is still reset, but where it stands.
            if (static_cast<size_t>(i) < match.spawnPoints.size()) {
                bot->transform().SetPosition(match.spawnPoints[static_cast<size_t>(i)]);
            }
            bot->transform().SetLocalScale(kStartScale);
            bot->transform().SetRotation(engine::kIdentity);
            if (auto* gun = bot->GetComponent<BulletSpawnerT<Family>>()) {
                gun->ResetForReplay(match.firstPower, match.firstDistance);
            }
            if (auto* body = bot->GetComponent<engine::Rigidbody>()) {
                // Without this a bot that was falling when it was switched off could carry that
                // speed into the new match.
                body->SetVelocity(glm::vec3(0.0f));
                body->SetMass(kStartMass);
            }
            if (auto* movement = bot->GetComponent<RandomMovementT<Family>>()) {
                // The second argument is drawn as 0 or 1, since the upper bound 2 is left out.
                movement->ResetForReplay(match.firstSpeed, match.runtime().random.Range(0, 2));
            }
            if (auto* growth = bot->GetComponent<PowerUpT<Family>>()) {
                growth->ResetFirstKill();
            }
        }
    }
}

// Bots without a navigation agent are passed over, so this can be called on a mixed lobby.
template <class Family>
void MatchRoster<Family>::SwitchAgents(bool on) {
    for (const auto& bot : match.bots) {
        if (auto* agent = On<engine::NavAgent>(bot)) {
            agent->SetEnabled(on);
        }
    }
}

// Pausing takes a speed of 0 with agents off, and resuming a speed of 1 with agents on. Rigidbody
// velocity is not changed here, unlike in HoldBots.
template <class Family>
void MatchRoster<Family>::HoldWalkers(float animationSpeed, bool agentsOn) {
    for (const auto& bot : match.bots) {
        if (bot) {
            SetAnimationSpeed(BotModel(*bot), animationSpeed);
        }
    }
    SwitchAgents(agentsOn);
}

// One active bot is enough to clear the flag, and the search ends there. Empty slots and inactive
// bots count as out, and so does a lobby with no slots at all: called before the bots are made,
// this reports them all dead.
template <class Family>
void MatchRoster<Family>::RefreshBotsAlive() {
    for (const auto& bot : match.bots) {
        if (bot && bot->activeInHierarchy()) {
            match.allbotsAreDead = false;
            return;
        }
    }
    match.allbotsAreDead = true;
}

// The bodies above are compiled for these families only, and a new family needs its own line here.
template class MatchRoster<Family0>;
template class MatchRoster<Family1>;
template class MatchRoster<Family2>;
