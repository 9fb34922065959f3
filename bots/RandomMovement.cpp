// bots/RandomMovement.cpp: a bot's steering, edge probes, contacts and speed pickups, its region rules in
// the arenas of regions, and the wander points' ChangeTarget and ChangeRegion volumes.
#include "bots/RandomMovement.h"

#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefs.h"
#include "engine/render.h"

#include "bots/BotFieldOfView.h"
#include "bots/WanderingDestinationSetter.h"
#include "combat/BulletSpawner.h"
#include "combat/MoveSpinner.h"
#include "combat/Pickups.h"
#include "game/ChangePlayerRegion.h"
#include "game/SavedProgress.h"

#include <algorithm>

namespace {
// Used by the arenas whose bots do not walk paths. getBotsAndPlayer waits this long before it
// reads manager->bots, so the opponent lists stay unfilled until then.
constexpr float kFighterListDelaySeconds = 2.0f;
// The path-walking bots take their lists later, when the countdown is nearly over.
constexpr float kPathFighterListDelaySeconds = 2.8f;
// Time a bot spends heading for one wander point while an edge probe reports empty space, before
// Steer draws another.
constexpr float kWanderChangeSeconds = 3.0f;
// Longest time a stalking bot stays on one fighter. Stalk and WalkPaths both compare
// timerForLooking with it.
constexpr float kStalkChangeSeconds = 7.0f;
// Replaces `speed` while the bot touches the player or another bot; OnCollisionExit puts
// firstSpeed back.
constexpr float kContactCrawlSpeed = 0.1f;
// Multiplied by the fixed step to give the turn fraction in a contact: a step of 0.02 s gives 20 *
// 0.02 = 0.4 of the way per step.
constexpr float kContactTurnRate = 20.0f;
// Factor on the movement rate during a speed pickup; a speed of 5 becomes 9.
constexpr float kBoostedMultiplier = 1.8f;
constexpr float kBoostSeconds = 7.0f;
// The weighted pick draws 0..10; 0..4 (5 chances in 11) choose the player.
constexpr int kLuckDraws = 11;
// The draw must be below this number, so 5 itself already goes to the random fighter.
constexpr int kPlayerLuck = 5;
// The last bot's transport: how long it stands frozen, and how fast its model grows back, per step.
constexpr float kTransportSeconds = 2.0f;
// Added to all three axes of the scale, so a model shrunk to 0 needs about 20 fixed steps to reach
// full size.
constexpr float kRegrowthPerStep = 0.05f;

// Drops the height difference, so a bot facing a higher or lower target turns about the vertical
// axis and does not tilt.
glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}

// An empty reference counts as inactive, so callers can ask for a new fighter with one test
// whether the old one was destroyed or just switched off.
bool IsActive(const engine::Ref<engine::GameObject>& fighter) {
    return fighter && fighter->activeInHierarchy();
}

// Turns `body` toward the look rotation of `direction` (flat, world up) by `t`. A zero direction has no
// facing to turn to, so the bot keeps the one it has.
void Face(engine::Transform& body, const glm::vec3& direction, float t, bool spherical) {
    if (engine::Normalized(direction) == glm::vec3(0.0f)) {
        return;
    }
    // `t` is a share of the angle still left, not a fixed angle, so repeated calls turn quickly at
    // first and slow down as the body nears the direction.
    const glm::quat look = engine::LookRotation(direction, engine::kUp);
    body.SetRotation(spherical ? engine::Slerp(body.rotation(), look, t)
                               : engine::Lerp(body.rotation(), look, t));
}
} // namespace

// ---------------------------------------------------------------------------------------- BotInVolumeFlag

void BotInVolumeFlag::OnTriggerEnter(engine::Collider& other) {
    // Only colliders tagged bot0 touch the flag; the player passing through the volume leaves it
    // as it was.
    if (other.gameObject().CompareTag("bot0")) {
        mFlag = true;
    }
}

void BotInVolumeFlag::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().CompareTag("bot0")) {
        mFlag = false;
    }
}

// ------------------------------------------------------------------------------------------ RandomMovement

namespace {
// Classic unless survive alone is chosen, so a store with neither plays classic.
int ModeFromStore() {
    // Mode 1 wins when both keys are set: 1 and 1 gives classic, while survive needs mode 2 at 1
    // and mode 1 at anything else. The result is 1 for classic and 2 for survive, the values the
    // rest of the class compares with.
    const bool survive = engine::PlayerPrefs::GetInt(keys::kMode1Selected) != 1 &&
                         engine::PlayerPrefs::GetInt(keys::kMode2Selected) == 1;
    return survive ? 2 : 1;
}
} // namespace

template <class Family>
void RandomMovementT<Family>::Awake() {
    // The bots of the arenas of regions read the mode at start instead.
    if constexpr (!kHasRegions<Family>) {
        // getBotsAndPlayer reads this later to choose between hunting and a random behaviour.
        classicOrSurvive = ModeFromStore();
    }
}

template <class Family>
void RandomMovementT<Family>::Start() {
    if constexpr (kHasRegions<Family>) {
        classicOrSurvive = ModeFromStore();
        this->StartTimerForTransportationBool = false;
        // Filled here and not in Transport, which only starts the countdown; the time runs down
        // once per Start.
        this->timerForTransportation = kTransportSeconds;
        this->speedMultiplierBeforeTransportation = 1.0f;
    }
    LastBotTargetPlayer = false;
    timerForLooking = 0.0f;
    boosterMultiplier = 1.0f;
    // The bot's own ID lets getBotsAndPlayer leave it out of its list of opponents.
    if (const auto* gun = GetComponent<BulletSpawnerT<Family>>()) {
        botID = gun->BotID;
    }
    // Remembers the configured speed before contacts overwrite it. OnCollisionExit restores this
    // value and Steer uses it to get away from a contact, so it must be taken before anything
    // changes `speed`.
    firstSpeed = speed;
    player = scene().FindWithTag("player");
    if constexpr (kHasRegions<Family>) {
        // Kept so that PlayerRegion can read the player's region in every step without searching
        // for the component again. Null when there is no player.
        mPlayerMovement = player ? player->template GetComponent<MoveSpinnerT<Family>>() : nullptr;
    }
    manager = MatchStateT<Family>::FindByTag(scene());
    RBody = GetComponent<engine::Rigidbody>();
    mSight = GetComponent<BotFieldOfViewT<Family>>();
    if constexpr (kWalksPaths<Family>) {
        ai = GetComponent<engine::NavAgent>();
        mPatrol = GetComponent<engine::Patrol>();
        mSetter = GetComponent<WanderingDestinationSetter>();
    }
    emptySpaceDetected1 = false;
    emptySpaceDetected2 = false;
    StartCoroutine(getBotsAndPlayer());
}

// Builds the list of opponents after the delay, then makes the first choice of target, wander
// point and behaviour. The lists come first because the draws below pick from them.
template <class Family>
engine::Routine RandomMovementT<Family>::getBotsAndPlayer() {
    // The countdown lasts longer, so the lists are ready when play begins.
    co_await engine::WaitForSeconds(kWalksPaths<Family> ? kPathFighterListDelaySeconds
                                                        : kFighterListDelaySeconds);
    // The player goes into the same list as the bots, so DrawKnownFighter can return it too, and
    // the list size counts it.
    if (player) {
        alivePlayers.emplace_back(player);
    }
    if (manager) {
        for (const engine::Ref<engine::GameObject>& bot : manager->bots) {
            const auto* gun = bot ? bot->GetComponent<BulletSpawnerT<Family>>() : nullptr;
            // A bot without a spawner has no ID to compare and is left out, as is this bot itself.
            if (gun && gun->BotID != botID) {
                alivePlayers.push_back(bot);
                if constexpr (kHasRegions<Family>) {
                    if (RegionOf(*bot) == this->regionID) {
                        this->alivePlayersWithSameID.push_back(bot);
                    }
                }
            }
        }
    }
    if constexpr (kHasRegions<Family>) {
        ChooseInRegion();
    } else {
        // WeightedPick may draw from alivePlayers, so it has to come after the loop that fills the
        // list.
        targetToTrack = WeightedPick();
        if (mSetter) {
            mSetter->ChangeTarget(targetToTrack.Get());
        }
        // The points must be in place before the patrol receives them and before DrawWanderPoint,
        // which returns the old target when the list is empty.
        if (manager) {
            points = manager->enemyPoints;
        }
        if (mPatrol) {
            mPatrol->targets = points;
        }
        target = DrawWanderPoint();
        // Range leaves out its upper bound, so classic starts with 0 (roam) or 1 (stalk), while
        // survive starts with 2 (hunt).
        AiOptions = classicOrSurvive == 2 ? 2 : runtime().random.Range(0, 2);
    }
}

// One physics step of the bot. Lists are swept first, then targets and rules are settled, then the
// bot moves, so that Steer works with choices made in the same step. Path walkers take their own
// branch and skip the edge probes.
template <class Family>
void RandomMovementT<Family>::FixedUpdate() {
    const float step = runtime().time.fixedDeltaTime();
    if constexpr (kWalksPaths<Family>) {
        WalkPaths(step);
        CapVelocity();
        moveDirection = engine::Normalized(transform().forward());
        return;
    }
    if (manager) {
        // Runs before the target rules because it can empty a reference's last list entry and
        // change AiOptions, which those rules then build on.
        SweepKnockedOut();
        if constexpr (kHasRegions<Family>) {
            if (classicOrSurvive == 2) {
                // Comes after the sweep so that, in survive, its choice replaces the behaviour the
                // sweep may just have set.
                RestoreSurviveChoice();
            }
            if (!targetToTrack) {
                targetToTrack = player;
            }
        }
        remainingBotCount = manager->remainingBot;
        if (manager->playing) {
            if constexpr (kHasRegions<Family>) {
                // The rule comes before the freeze, so a transport begun in this step also has
                // this step taken off its timer.
                if (remainingBotCount == 1) {
                    ApplyLastBotRule();
                    RunTransportFreeze(step);
                }
                KeepTargets();
                FollowChangeRegion();
            } else {
                KeepTargets();
                ApplyLastBotRule();
            }
            Steer(step);
        }
    }
    // Capped and probed in every state of the match: water pushes during the countdown too.
    CapVelocity();
    // The probes use moveDirection as the previous step left it, and Steer reads their result in
    // the next step, so an edge changes the steering one step after it is found.
    ProbeEdges();
    moveDirection = engine::Normalized(transform().forward());
}

// Removes fighters that can no longer be targets from the lists. It reads manager without a test,
// so callers must have checked it. The player is removed only when its object is gone, since the
// loop looks at bots alone.
template <class Family>
void RandomMovementT<Family>::SweepKnockedOut() {
    // Stays unread in the families without regions, hence the attribute. It is true in every step
    // while a dead bot is still in manager->bots, not just in the step of the knock-out, so the
    // region rule below keeps applying.
    [[maybe_unused]] bool anyOut = false;
    for (const engine::Ref<engine::GameObject>& bot : manager->bots) {
        const auto* gun = bot ? bot->GetComponent<BulletSpawnerT<Family>>() : nullptr;
        if (gun && gun->dead) {
            anyOut = true;
            std::erase(alivePlayers, bot);
            if constexpr (kHasRegions<Family>) {
                std::erase(this->alivePlayersWithSameID, bot);
            }
        }
    }
    // A bot destroyed outright is as gone as a knocked-out one; the draws must never land on it.
    const auto gone = [](const engine::Ref<engine::GameObject>& fighter) { return !fighter; };
    std::erase_if(alivePlayers, gone);
    if constexpr (kHasRegions<Family>) {
        std::erase_if(this->alivePlayersWithSameID, gone);
        // Alone in its region, the bot roams while it knows two fighters or more and hunts the last one.
        if (anyOut && this->alivePlayersWithSameID.empty()) {
            // The player is counted: with the player and one bot left the size is 2 and the bot
            // roams; with the player alone it is 1 and the bot hunts.
            if (alivePlayers.size() >= 2) {
                AiOptions = 0;
            } else if (alivePlayers.size() == 1) {
                AiOptions = 2;
            }
        }
    }
}

// ----------------------------------------------------------------------------- the arenas of regions

template <class Family>
int RandomMovementT<Family>::PlayerRegion() const {
    // Gives 0 when there is no player or it has no movement component, so a region numbered 0 then
    // matches.
    if constexpr (kHasRegions<Family>) {
        return mPlayerMovement ? mPlayerMovement->regionID : 0;
    }
    return 0;
}

template <class Family>
int RandomMovementT<Family>::RegionOf(const engine::GameObject& bot) const {
    if constexpr (kHasRegions<Family>) {
        // Reads the bots' own movement component. An object without one gives -1, which differs
        // from the 0 that PlayerRegion falls back to.
        const auto* movement = bot.GetComponent<RandomMovementT<Family>>();
        return movement ? movement->regionID : -1;
    }
    return 0;
}

// Gives every bot in the region's list the same chance. With an empty list it returns the current
// target, so assigning the result changes nothing.
template <class Family>
engine::GameObject* RandomMovementT<Family>::DrawFromRegion() const {
    if constexpr (kHasRegions<Family>) {
        const auto& same = this->alivePlayersWithSameID;
        if (!same.empty()) {
            return same[static_cast<size_t>(runtime().random.Range(0, static_cast<int>(same.size())))].Get();
        }
    }
    return targetToTrack.Get();
}

// First choice of target and behaviour in an arena of regions, made once the opponent lists are
// filled. In the branches that roam, targetToTrack stays as it is and FixedUpdate fills an empty
// one with the player.
template <class Family>
void RandomMovementT<Family>::ChooseInRegion() {
    if constexpr (kHasRegions<Family>) {
        const bool company = !this->alivePlayersWithSameID.empty();
        engine::Random& random = runtime().random;
        if (classicOrSurvive == 2) {
            // Survive: the player first when it shares the region, else the region's bots, else roam.
            if (PlayerRegion() == this->regionID) {
                targetToTrack = player;
                // Draws 0 or 1, so a survive bot in the player's region either roams or stalks at
                // the start.
                AiOptions = random.Range(0, 2);
            } else if (company) {
                targetToTrack = DrawFromRegion();
                AiOptions = random.Range(0, 2);
            } else {
                AiOptions = 0;
            }
            // RestoreSurviveChoice writes this value back in later steps, so it decides the bot's
            // behaviour beyond this first choice.
            this->FirstAiOptionRemember = AiOptions;
        } else if (company) {
            targetToTrack = DrawFromRegion();
            AiOptions = random.Range(0, 2);
        } else if (alivePlayers.size() >= 2) {
            AiOptions = 0;
        } else {
            targetToTrack = player;
            AiOptions = 2;
        }
        // Load the region's points first; the draw after it would otherwise pick from the previous
        // list.
        if (manager) {
            points = manager->RegionPoints(this->regionID);
        }
        target = DrawWanderPoint();
    }
}

// Runs in every step of a survive match and overrides changes that Stalk or the sweep made to
// AiOptions. Example: with 1 remembered, the player elsewhere and nobody left in the region, the
// bot roams (0); once its region list has a bot again, it goes back to stalking (1).
template <class Family>
void RandomMovementT<Family>::RestoreSurviveChoice() {
    if constexpr (kHasRegions<Family>) {
        if (PlayerRegion() == this->regionID) {
            AiOptions = this->FirstAiOptionRemember;
            targetToTrack = player;
        } else {
            AiOptions = this->alivePlayersWithSameID.empty() ? 0 : this->FirstAiOptionRemember;
        }
    }
}

// Moves the last bot into the player's region, sets it hunting and freezes it there.
// RunTransportFreeze ends the freeze and grows the model back in the following steps.
template <class Family>
void RandomMovementT<Family>::Transport() {
    if constexpr (kHasRegions<Family>) {
        engine::Log::Line("Last Mohican!! Go get him!");
        // The region number must change before RegionPoints is asked, or the bot would land among
        // the points of its old region.
        this->regionID = PlayerRegion();
        if (manager) {
            points = manager->RegionPoints(this->regionID);
        }
        // Two independent draws, one for each axis; the arena's regions are laid out so that every such
        // pair lies on the region's floor.
        engine::Random& random = runtime().random;
        // Returns null for an empty list and for a cleared entry. If either draw fails, the bot
        // keeps its place, but the freeze and the hunt still begin.
        const auto draw = [&]() -> const engine::GameObject* {
            return points.empty()
                       ? nullptr
                       : points[static_cast<size_t>(random.Range(0, static_cast<int>(points.size())))].Get();
        };
        const engine::GameObject* alongX = draw();
        const engine::GameObject* alongZ = draw();
        if (alongX && alongZ) {
            // Only x and z come from the points; the bot keeps its own height. Points at (4, 0, 9)
            // and (7, 0, 2) give x = 4 and z = 2.
            transform().SetPosition(glm::vec3(alongX->transform().position().x, transform().position().y,
                                              alongZ->transform().position().z));
        }
        targetToTrack = player;
        AiOptions = 2;
        if (this->transportationSystem) {
            this->transportationSystem->Play();
        }
        // HuntHold returns this factor, so a hunting bot's rate becomes 0 until RunTransportFreeze
        // sets it back to 1.
        this->speedMultiplierBeforeTransportation = 0.0f;
        if (RBody) {
            // The zero factor stops the bot's own steps; a kinematic body also no longer reacts to
            // forces, so it is not pushed away while frozen.
            RBody->SetIsKinematic(true);
        }
        this->StartTimerForTransportationBool = true;
        engine::Transform& body = transform();
        if (body.childCount() > 0) {
            // The model is taken to be the last child, here and in RunTransportFreeze. Adding a
            // child after it would shrink and regrow the wrong object.
            body.GetChild(body.childCount() - 1).SetLocalScale(glm::vec3(0.0f));
        }
    }
}

// Counts the freeze down and regrows the model, one fixed step per call. With a step of 0.02 s the
// 2 seconds take about 100 calls, and the call that finds the timer used up releases the bot.
template <class Family>
void RandomMovementT<Family>::RunTransportFreeze(float step) {
    if constexpr (kHasRegions<Family>) {
        if (this->StartTimerForTransportationBool) {
            if (this->timerForTransportation > 0.0f) {
                this->timerForTransportation -= step;
            } else {
                if (RBody) {
                    RBody->SetIsKinematic(false);
                }
                this->speedMultiplierBeforeTransportation = 1.0f;
                this->StartTimerForTransportationBool = false;
            }
        }
        // Growth does not depend on the timer. At 0.02 s per step the model is full size after
        // about 0.4 s, long before the bot may move.
        engine::Transform& body = transform();
        if (body.childCount() > 0) {
            engine::Transform& model = body.GetChild(body.childCount() - 1);
            if (model.localScale().x < 1.0f) {
                model.SetLocalScale(model.localScale() + glm::vec3(kRegrowthPerStep));
            }
        }
    }
}

// When the wander point the bot heads for is a gate that has been triggered, the bot takes on the
// gate's next region: number first, then points, target and the list of bots there.
template <class Family>
void RandomMovementT<Family>::FollowChangeRegion() {
    if constexpr (kHasRegions<Family>) {
        const auto* gate = target ? target->GetComponent<ChangeRegion>() : nullptr;
        if (gate && gate->changeRegionBool) {
            this->regionID = gate->nextRegionID;
            if (manager) {
                points = manager->RegionPoints(this->regionID);
            }
            target = DrawWanderPoint();
            // Knocked-out bots count here too: the list is only swept of them in the next step.
            auto& same = this->alivePlayersWithSameID;
            same.clear();
            if (manager) {
                for (const engine::Ref<engine::GameObject>& bot : manager->bots) {
                    // The bot leaves itself out by address, since its own region has already been
                    // changed and would match.
                    if (bot && bot.Get() != &gameObject() && RegionOf(*bot) == this->regionID) {
                        same.push_back(bot);
                    }
                }
            }
            // With company in the new region the behaviour stays as it was; alone, the bot has
            // nobody to stalk and roams.
            if (same.empty()) {
                AiOptions = 0;
            }
        }
        // Catches a target that is still empty after KeepTargets, for example when there were no
        // points to draw from at that time.
        if (!target) {
            target = DrawWanderPoint();
        }
    }
}

// Factor on a hunting bot's rate: 0 during the transport freeze, 1 otherwise and in arenas without
// regions.
template <class Family>
float RandomMovementT<Family>::HuntHold() const {
    if constexpr (kHasRegions<Family>) {
        return this->speedMultiplierBeforeTransportation;
    }
    return 1.0f;
}

// Picks what a path-walking bot follows. It never moves the bot itself: it enables the agent and
// switches between patrol and destination setter.
template <class Family>
void RandomMovementT<Family>::WalkPaths(float step) {
    if (!manager) {
        return;
    }
    SweepKnockedOut();
    remainingBotCount = manager->remainingBot;
    // The agent stays off whenever the match is not playing, so the bot does not walk during the
    // countdown. The lists are already swept by then.
    if (!manager->playing) {
        if (ai) {
            ai->SetEnabled(false);
        }
        return;
    }
    if (ai) {
        ai->SetEnabled(true);
    }
    if (!target) {
        target = DrawWanderPoint();
    }
    if (!targetToTrack) {
        targetToTrack = DrawKnownFighter();
    }
    // The flag is tested here as well because ApplyLastBotRule sets it; the setter is therefore
    // pointed at the player once and not in every step.
    if (remainingBotCount == 1 && !LastBotTargetPlayer) {
        ApplyLastBotRule();
        if (mSetter) {
            mSetter->ChangeTarget(player.Get());
        }
    }
    switch (AiOptions) {
    case 2:
        SetPatrolling(false);
        // While the bot touches the player it keeps its target, even an inactive one, and picks
        // again after the contact ends.
        if (!collisionWithPlayer && !IsActive(targetToTrack)) {
            Follow(WeightedPick());
        }
        break;
    case 1:
        SetPatrolling(false);
        if (!collisionWithPlayer) {
            // Time in contact with the player is not counted, so the 7 seconds are those spent
            // free of it.
            timerForLooking += step;
            if (!IsActive(targetToTrack) || timerForLooking >= kStalkChangeSeconds) {
                Follow(DrawKnownFighter());
                timerForLooking = 0.0f;
            }
        }
        break;
    case 0:
        if (!collisionWithPlayer) {
            // The first visible fighter interrupts the patrol. As soon as none is in sight, the
            // patrol is switched on again.
            engine::GameObject* seen =
                mSight && !mSight->visibleTargets.empty() ? mSight->visibleTargets.front().Get() : nullptr;
            if (seen) {
                SetPatrolling(false);
                target = seen;
                if (mSetter) {
                    mSetter->ChangeTarget(seen);
                }
            } else {
                SetPatrolling(true);
            }
        }
        break;
    default:
        break;
    }
}

// Changes the tracked fighter and the setter's target together, so the path leads to the same
// fighter that the activity tests look at.
template <class Family>
void RandomMovementT<Family>::Follow(engine::GameObject* fighter) {
    targetToTrack = fighter;
    if (mSetter) {
        mSetter->ChangeTarget(fighter);
    }
}

// Switches the two components in opposite directions, so that just one of them is enabled at a
// time.
template <class Family>
void RandomMovementT<Family>::SetPatrolling(bool patrolling) {
    if (mPatrol) {
        mPatrol->SetEnabled(patrolling);
    }
    if (mSetter) {
        mSetter->SetEnabled(!patrolling);
    }
}

// Replaces a wander point whose volume has been triggered and fills empty targets. The draw can
// return the same point; while its flag stays set, the next step draws again.
template <class Family>
void RandomMovementT<Family>::KeepTargets() {
    if (target) {
        const auto* marker = target->GetComponent<ChangeTarget>();
        if (marker && marker->changeTargetBool) {
            target = DrawWanderPoint();
        }
    }
    if (!target) {
        target = DrawWanderPoint();
    }
    if (!targetToTrack) {
        targetToTrack = DrawKnownFighter();
    }
}

template <class Family>
void RandomMovementT<Family>::ApplyLastBotRule() {
    // Once per component lifetime: a bot that was the last one before a replay is not switched again.
    if (remainingBotCount == 1 && !LastBotTargetPlayer) {
        // Set before the branches, so the rule is used up whichever one applies, including for a
        // knocked-out bot that is not transported.
        LastBotTargetPlayer = true;
        if constexpr (kHasRegions<Family>) {
            // Elsewhere than the player, a bot still in the match is carried to the player's region.
            const auto* gun = GetComponent<BulletSpawnerT<Family>>();
            if (PlayerRegion() == this->regionID) {
                targetToTrack = player;
                AiOptions = 2;
            } else if (gun && !gun->dead) {
                Transport();
            }
        } else {
            AiOptions = 2;
            targetToTrack = player;
        }
    }
}

// Moves the bot by priority: contact with the player first, then empty space at an edge, then the
// behaviour in AiOptions. The first two head for the wander point, which leads the bot away from
// its fighter.
template <class Family>
void RandomMovementT<Family>::Steer(float step) {
    // Values outside 0 to 2 leave the bot standing, and they let the switch below treat its
    // default as 2.
    if (AiOptions < 0 || AiOptions > 2) {
        return;
    }
    // A hunting bot held by the transport freeze does not move, whatever it does.
    const float hold = AiOptions == 2 ? HuntHold() : 1.0f;
    if (collisionWithPlayer) {
        LookForward();
        // With a fighter in sight the bot gets away at its start speed instead of crawling.
        const bool sawFighters = mSight && mSight->dontMoveToThatDirectionBool;
        // Example with a start speed of 5 and no booster: the rate is 5 with fighters in sight and
        // the crawl speed of 0.1 without.
        AdvanceToward(target, hold * (sawFighters ? firstSpeed : speed) * boosterMultiplier, step);
        return;
    }
    if (emptySpaceDetected1 || emptySpaceDetected2) {
        LookForward();
        AdvanceToward(target, hold * speed * boosterMultiplier, step);
        // Shared with the stalk count on purpose: time spent falling back counts toward its 7 seconds.
        timerForLooking += step;
        // A bot that has stalked for 4 seconds when it meets an edge is already past 3 and gets a
        // new wander point in that same step.
        if (timerForLooking >= kWanderChangeSeconds) {
            target = DrawWanderPoint();
            timerForLooking = 0.0f;
        }
        return;
    }
    switch (AiOptions) {
    case 0:
        Roam(step);
        break;
    case 1:
        Stalk(step);
        break;
    default:
        Hunt(step);
        break;
    }
}

// Goes for the first visible fighter, otherwise for the wander point. Sight is read anew in every
// step, so the bot returns to its round once the fighter is out of view.
template <class Family>
void RandomMovementT<Family>::Roam(float step) {
    const engine::GameObject* seen =
        mSight && !mSight->visibleTargets.empty() ? mSight->visibleTargets.front().Get() : nullptr;
    if constexpr (kHasRegions<Family>) {
        // Only the player and the bots of the bot's own region draw it off its round.
        if (seen && seen != player.Get() && RegionOf(*seen) != this->regionID) {
            seen = nullptr;
        }
    }
    if (seen) {
        LookAtTargetInFieldOfView(*seen);
        AdvanceToward(seen, speed * boosterMultiplier, step);
    } else {
        LookForward();
        AdvanceToward(target, speed * boosterMultiplier, step);
    }
}

// Follows one fighter and changes to another when it becomes inactive or the time is up.
template <class Family>
void RandomMovementT<Family>::Stalk(float step) {
    timerForLooking += step;
    if (!IsActive(targetToTrack) || timerForLooking >= kStalkChangeSeconds) {
        if constexpr (kHasRegions<Family>) {
            // A bot stalks within its region; with nobody left there it goes back to roaming, after this
            // step's advance.
            if (!this->alivePlayersWithSameID.empty()) {
                targetToTrack = DrawFromRegion();
            } else {
                AiOptions = 0;
            }
        } else {
            targetToTrack = DrawKnownFighter();
        }
        // Reset even if the draw returned the same fighter, which then gets a full period again.
        timerForLooking = 0.0f;
    }
    if (targetToTrack) {
        LookAtTargetInFieldOfView(*targetToTrack);
    }
    AdvanceToward(targetToTrack, speed * boosterMultiplier, step);
}

// Stays on one fighter for as long as it is active, with no time limit, unlike Stalk.
template <class Family>
void RandomMovementT<Family>::Hunt(float step) {
    if (!IsActive(targetToTrack)) {
        targetToTrack = WeightedPick();
    }
    if (targetToTrack) {
        LookAtTargetInFieldOfView(*targetToTrack);
    }
    AdvanceToward(targetToTrack, HuntHold() * speed * boosterMultiplier, step);
}

// The rate is in units per second: speed 5 with the booster at 1.8 and a step of 0.02 s moves the
// bot 0.18 units. With the goal only 0.1 away, it stops exactly there.
template <class Family>
void RandomMovementT<Family>::AdvanceToward(const engine::GameObject* goal, float rate, float step) {
    if (!goal) {
        return;
    }
    // Straight toward the goal in all three axes, never beyond it; written to the pose, so the body
    // keeps the velocity water gave it.
    transform().SetPosition(
        engine::MoveTowards(transform().position(), goal->transform().position(), rate * step));
}

// Turns toward the wander point, not toward a fighter; without one the bot keeps its facing.
template <class Family>
void RandomMovementT<Family>::LookForward() {
    if (!target) {
        return;
    }
    lookDirection = Flat(target->transform().position() - transform().position());
    Face(transform(), lookDirection, rotationDamping * runtime().time.fixedDeltaTime(), false);
}

template <class Family>
void RandomMovementT<Family>::LookAtTargetInFieldOfView(const engine::GameObject& fighter) {
    if constexpr (kHasRegions<Family>) {
        // During the transport freeze the bot does not turn either, so it stands still in facing
        // as well as in place.
        if (this->StartTimerForTransportationBool) {
            return;
        }
    }
    const glm::vec3 direction = Flat(fighter.transform().position() - transform().position());
    Face(transform(), direction, runtime().time.fixedDeltaTime() * rotationDamping, true);
}

// Shortens a velocity that is too long and keeps its direction: (6, 0, 8) has length 10, and with
// a maxSpeed of 5 becomes (3, 0, 4). This limits pushes from physics; AdvanceToward writes the
// position and is not affected.
template <class Family>
void RandomMovementT<Family>::CapVelocity() {
    if (!RBody) {
        return;
    }
    const glm::vec3 velocity = RBody->velocity();
    if (glm::length(velocity) > maxSpeed) {
        RBody->SetVelocity(glm::normalize(velocity) * maxSpeed);
    }
}

// Casts two rays along the bot's own downward axis, one ahead of it and one behind, each
// raycastDistance away. A ray that meets nothing in MAsk marks empty space on that side.
template <class Family>
void RandomMovementT<Family>::ProbeEdges() {
    engine::PhysicsWorld& physics = runtime().template Get<engine::PhysicsWorld>();
    const glm::vec3 position = transform().position();
    const glm::vec3 down = -transform().up();
    const glm::vec3 reach = moveDirection * static_cast<float>(raycastDistance);
    // The length is unlimited, so ground at any depth counts as ground; only a complete miss sets
    // the flag.
    emptySpaceDetected1 = !physics.Raycast(position + reach, down, engine::kInfiniteDistance, MAsk, hit);
    emptySpaceDetected2 = !physics.Raycast(position - reach, down, engine::kInfiniteDistance, MAsk, hit1);
}

template <class Family>
engine::GameObject* RandomMovementT<Family>::DrawWanderPoint() const {
    // Without wander points there is nothing to draw; the bot keeps heading where it was. The same holds
    // for a draw that lands on a point taken out of play (a cleared entry).
    if (points.empty()) {
        return target.Get();
    }
    engine::GameObject* drawn =
        points[static_cast<size_t>(runtime().random.Range(0, static_cast<int>(points.size())))].Get();
    return drawn ? drawn : target.Get();
}

// Picks evenly among the player and the bots still in the list. When the list is empty it returns
// the current target, so callers can assign the result without a test.
template <class Family>
engine::GameObject* RandomMovementT<Family>::DrawKnownFighter() const {
    if (alivePlayers.empty()) {
        return targetToTrack.Get();
    }
    return alivePlayers[static_cast<size_t>(runtime().random.Range(0, static_cast<int>(alivePlayers.size())))]
        .Get();
}

// The random branch can also return the player, so its chance is above 5 in 11. With the player
// and two bots in the list it is 5/11 + 6/11 * 1/3 = 7/11.
template <class Family>
engine::GameObject* RandomMovementT<Family>::WeightedPick() {
    weightedLuckNumber = runtime().random.Range(0, kLuckDraws);
    return weightedLuckNumber < kPlayerLuck ? player.Get() : DrawKnownFighter();
}

// Called again while the contact lasts, so the crawl speed is written anew each time. Only a
// contact with the player sets collisionWithPlayer; touching a bot slows this one down but leaves
// Steer on its usual branches.
template <class Family>
void RandomMovementT<Family>::OnCollisionStay(const engine::Collision& collision) {
    const engine::GameObject& other = collision.gameObject();
    const bool withPlayer = other.CompareTag("player");
    if (!withPlayer && !other.CompareTag("bot0")) {
        return;
    }
    if (withPlayer) {
        collisionWithPlayer = true;
    }
    speed = kContactCrawlSpeed;
    // The bot keeps facing whoever it touches, so its water keeps hitting them.
    dirBotToBot = Flat(other.transform().position() - transform().position());
    Face(transform(), dirBotToBot, runtime().time.fixedDeltaTime() * kContactTurnRate, false);
}

template <class Family>
void RandomMovementT<Family>::OnCollisionExit(const engine::Collision& collision) {
    const engine::GameObject& other = collision.gameObject();
    const bool withPlayer = other.CompareTag("player");
    if (!withPlayer && !other.CompareTag("bot0")) {
        return;
    }
    // The end of a contact with a bot restores the speed but must not clear the flag, since the
    // player may still be touching.
    if (withPlayer) {
        collisionWithPlayer = false;
    }
    // The start value wins over whatever the knock-outs made of the speed meanwhile.
    speed = firstSpeed;
}

template <class Family>
void RandomMovementT<Family>::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& pickup = other.gameObject();
    if (pickup.CompareTag("speedUpBooster")) {
        TakePickup(*this, pickup, keys::kSpeedBoosterCount, speedBoosterCount, SetBoosterBool(),
                   waypointHandle);
    }
    if constexpr (kHasRegions<Family>) {
        if (const ChangePlayerRegion* marker = ChangePlayerRegion::Of(pickup)) {
            this->regionID = marker->regionID;
        }
    }
}

// Runs one speed boost from the effects coming on to their going off; the wait in between holds up
// this routine and not the bot.
template <class Family>
engine::Routine RandomMovementT<Family>::SetBoosterBool() {
    if (speedUpBoosterObject) {
        speedUpBoosterObject->SetActive(true);
    }
    if (speedUpBoosterEffect) {
        speedUpBoosterEffect->Play();
    }
    // Assigned and not multiplied in, so a second pickup during a boost still gives 1.8 and not
    // 3.24.
    boosterMultiplier = kBoostedMultiplier;
    co_await engine::WaitForSeconds(kBoostSeconds);
    boosterMultiplier = 1.0f;
    if (speedUpBoosterEffect) {
        speedUpBoosterEffect->Stop();
    }
    if (speedUpBoosterObject) {
        speedUpBoosterObject->SetActive(false);
    }
}

template <class Family>
void RandomMovementT<Family>::Fields(engine::FieldWriter& out) const {
    out.Field("speed", speed);
    out.Field("maxSpeed", maxSpeed);
    out.Field("rotationDamping", rotationDamping);
    out.Field("raycastDistance", raycastDistance);
    out.Field("MAsk", MAsk);
    out.Field("boosterMultiplier", boosterMultiplier);
    out.Field("speedUpBoosterObject", speedUpBoosterObject);
    out.Field("AiOptions", AiOptions);
    out.Field("target", target);
    out.Field("points", points);
    out.Field("targetToTrack", targetToTrack);
    out.Field("alivePlayers", alivePlayers);
    out.Field("timerForLooking", timerForLooking);
    out.Field("weightedLuckNumber", weightedLuckNumber);
    out.Field("LastBotTargetPlayer", LastBotTargetPlayer);
    out.Field("collisionWithPlayer", collisionWithPlayer);
    out.Field("dirBotToBot", dirBotToBot);
    out.Field("lookDirection", lookDirection);
    out.Field("emptySpaceDetected1", emptySpaceDetected1);
    out.Field("emptySpaceDetected2", emptySpaceDetected2);
    out.Field("moveDirection", moveDirection);
    out.Field("remainingBotCount", remainingBotCount);
    out.Field("classicOrSurvive", classicOrSurvive);
    out.Field("player", player);
    out.Field("speedBoosterCount", speedBoosterCount);
    out.Field("Gender", Gender);
    // The path and region fields are written only for the families that use them.
    if constexpr (kWalksPaths<Family>) {
        out.Field("ai", ai);
    }
    if constexpr (kHasRegions<Family>) {
        out.Field("regionID", this->regionID);
        out.Field("alivePlayersWithSameID", this->alivePlayersWithSameID);
        out.Field("FirstAiOptionRemember", this->FirstAiOptionRemember);
        out.Field("timerForTransportation", this->timerForTransportation);
        out.Field("StartTimerForTransportationBool", this->StartTimerForTransportationBool);
        out.Field("speedMultiplierBeforeTransportation", this->speedMultiplierBeforeTransportation);
    }
}

// The template bodies are in this source file, so each family must be instantiated here; a new one
// without its line would fail at link time.
template class RandomMovementT<Family0>;
template class RandomMovementT<Family1>;
template class RandomMovementT<Family2>;
