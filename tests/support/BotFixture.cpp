// tests/support/BotFixture.cpp: the bots' test arena.
#include "support/BotFixture.h"

#include "engine/math.h"
#include "engine/prefs.h"
#include "engine/render.h"

#include "content/Layers.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace test {

namespace {
// Builds a bot arena piece by piece and stands in for the match rules that the bots need. BotArena
// opens an empty scene, sets the layers and adds the manager with its MatchDouble; tests then add
// floor, player, wander points and bots, or call BuildLobby for all of them. A bot's slot ties
// everything together: it is its BotID, its index in the match lists and the preferences key under
// which its killer is noted. MatchDouble watches for bots below the fall height and turns each
// fall into a knock-out, growth for the killer and a delayed removal.
constexpr float kFallHeight = -1.5f;
constexpr float kRemovalDelaySeconds = 0.3f;
constexpr float kChangeTargetRadius = 2.0f;

void BuildBot(engine::GameObject& root) {
    using namespace content::layers;
    root.SetLayer(kFighters);
    auto& body = root.AddComponent<engine::Rigidbody>();
    body.SetMass(2.0f);
    body.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    root.AddComponent<engine::CapsuleCollider>();
    auto& gun = root.AddComponent<BulletSpawner>();
    auto& movement = root.AddComponent<RandomMovement>();
    movement.MAsk = content::Mask(kFloor);
    auto& sight = root.AddComponent<BotFieldOfView>();
    // Sees the whole fighters layer, which holds the player as well as the other bots.
    sight.targetMask = content::Mask(kFighters);
    root.AddComponent<PowerUp>();
    // Both rings are children of the bot, so they move with it, and they start hidden until the
    // component that holds them shows them.
    engine::GameObject& speedRing = root.scene().CreateObject("speedUpBoosterObject", &root.transform());
    speedRing.SetActive(false);
    movement.speedUpBoosterObject = &speedRing;
    engine::GameObject& waterRing = root.scene().CreateObject("waterRangeObject", &root.transform());
    waterRing.SetActive(false);
    gun.waterRangeObject = &waterRing;
}
} // namespace

// ------------------------------------------------------------------------------------------ MatchDouble

void MatchDouble::Update() {
    // With booking switched off, falls have no effect here and a test can drive the match state
    // itself.
    if (!bookFalls) {
        return;
    }
    for (const engine::Ref<engine::GameObject>& bot : bots) {
        auto* gun = bot ? bot->GetComponent<BulletSpawner>() : nullptr;
        // The dead flag keeps a bot from being booked again while it goes on falling during the
        // 0.3 seconds before its removal.
        if (gun && !gun->dead && bot->transform().position().y < kFallHeight) {
            BookKnockOut(*bot, *gun);
            // At most one fall is booked per update; a second bot that fell in the same frame
            // waits for the next one.
            return;
        }
    }
}

// Retires the fallen bot, then credits its killer if one is noted, and counts the knock-out either
// way.
void MatchDouble::BookKnockOut(engine::GameObject& bot, BulletSpawner& gun) {
    gun.dead = true;
    gun.BotFiredEnd();
    // The delayed call holds a Ref and tests it, because the bot may be destroyed before the delay
    // is over, for example by ClearBots.
    engine::Ref<engine::GameObject> removed = &bot;
    Invoke(
        "SetFalse",
        [removed] {
            if (removed) {
                removed->SetActive(false);
            }
        },
        kRemovalDelaySeconds);
    // The key is the victim's slot and the text is the killer's: "2" stored under "0" means that
    // bot 2 knocked out bot 0.
    const std::string credit = engine::PlayerPrefs::GetString(std::to_string(gun.BotID));
    int killer = -1;
    const auto parsed = std::from_chars(credit.data(), credit.data() + credit.size(), killer);
    // Text that does not begin with a number, a slot outside the list and a killer that no longer
    // exists all leave the knock-out without credit.
    if (parsed.ec == std::errc() && killer >= 0 && killer < static_cast<int>(bots.size()) &&
        bots[static_cast<size_t>(killer)]) {
        engine::GameObject& scorer = *bots[static_cast<size_t>(killer)];
        // A victim is worth its own kills plus one. Knocking out a bot with 2 kills gives 3, so
        // the killer's target scale is its present scale plus three times SizeIncreaseRate.
        const int value = gun.killCount + 1;
        botTargetScale[static_cast<size_t>(killer)] =
            scorer.transform().localScale() + glm::vec3(SizeIncreaseRate * static_cast<float>(value));
        if (auto* growth = scorer.GetComponent<PowerUp>()) {
            growth->callPowerUp(value);
        }
        // Counts only falls with a valid killer, whereas knockOuts below counts every booked fall.
        ++creditedKnockOuts;
    }
    --remainingBot;
    ++knockOuts;
}

// --------------------------------------------------------------------------------------------- BotArena

BotArena::BotArena(uint64_t seed)
    : mRuntime(seed)
    , mBotTemplate("Bot", BuildBot, "bot0") {
    // Opens an empty scene first, as everything after it is added straight to the current scene.
    mRuntime.Open(0, [](engine::Scene&) { return true; });
    mPhysics = &mRuntime.runtime.Get<engine::PhysicsWorld>();
    content::ConfigureLayers(*mPhysics);
    engine::GameObject& manager = scene().CreateObject("GameManager");
    manager.tag = "manager";
    mMatch = &manager.AddComponent<MatchDouble>();
}

void BotArena::BuildLobby(int bots) {
    AddFloor(glm::vec3(0.0f), glm::vec2(60.0f, 60.0f));
    // Stands behind the two wander points at z = -18 and still on the floor, which reaches to 30
    // on each side.
    AddPlayer(glm::vec3(0.0f, kStandHeight, -22.0f));
    for (const glm::vec3 point :
         {glm::vec3(-18.0f, kStandHeight, -18.0f), glm::vec3(18.0f, kStandHeight, -18.0f),
          glm::vec3(18.0f, kStandHeight, 18.0f), glm::vec3(-18.0f, kStandHeight, 18.0f)}) {
        AddWanderPoint(point);
    }
    for (int i = 0; i < bots; ++i) {
        // Places the bots on a ring of radius 10, looking outwards. With four bots, slot 1 stands
        // at x = 10 and faces +x.
        const float angle =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(bots);
        const glm::vec3 outward(std::sin(angle), 0.0f, std::cos(angle));
        AddBot(glm::vec3(0.0f, kStandHeight, 0.0f) + outward * 10.0f, 0, engine::LookRotation(outward));
    }
}

engine::GameObject& BotArena::AddFloor(const glm::vec3& topCenter, const glm::vec2& size) {
    constexpr float kThickness = 1.0f;
    engine::GameObject& floor = scene().CreateObject("Floor");
    floor.SetLayer(content::layers::kFloor);
    // The caller gives the top surface, while a box is placed by its centre: a top at height 0
    // puts the centre at -0.5.
    floor.transform().SetPosition(topCenter - glm::vec3(0.0f, kThickness * 0.5f, 0.0f));
    floor.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(size.x, kThickness, size.y));
    return floor;
}

engine::GameObject& BotArena::AddPlayer(const glm::vec3& position) {
    engine::GameObject& player = scene().CreateObject("Player");
    player.tag = "player";
    player.SetLayer(content::layers::kFighters);
    player.transform().SetPosition(position);
    player.transform().SetLocalScale(glm::vec3(kFighterScale));
    auto& body = player.AddComponent<engine::Rigidbody>();
    body.SetMass(2.0f);
    body.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    player.AddComponent<engine::CapsuleCollider>();
    mPlayer = &player;
    return player;
}

engine::GameObject& BotArena::AddWanderPoint(const glm::vec3& position, bool changeTargetVolume) {
    engine::GameObject& point =
        scene().CreateObject("WanderPoint" + std::to_string(mMatch->enemyPoints.size()));
    point.transform().SetPosition(position);
    // The trigger volume is optional; without it the point is only a position for the bots to head
    // for.
    if (changeTargetVolume) {
        point.SetLayer(content::layers::kMarkers);
        auto& volume = point.AddComponent<engine::SphereCollider>();
        volume.SetRadius(kChangeTargetRadius);
        volume.SetIsTrigger(true);
        point.AddComponent<ChangeTarget>();
    }
    mMatch->enemyPoints.emplace_back(&point);
    return point;
}

engine::GameObject& BotArena::AddBot(const glm::vec3& position, int startingKills,
                                     const glm::quat& rotation) {
    // Read before the bot joins the lists. The slot has to equal its index in mMatch->bots,
    // because BookKnockOut looks killers up by it.
    const int slot = BotCount();
    engine::GameObject& bot = scene().Instantiate(mBotTemplate, position, rotation);
    bot.name = "Bot" + std::to_string(slot);
    bot.transform().SetLocalScale(glm::vec3(kFighterScale));
    auto& gun = *bot.GetComponent<BulletSpawner>();
    gun.BotID = slot;
    gun.dead = false;
    gun.killCount = startingKills;
    mMatch->bots.emplace_back(&bot);
    mMatch->botTargetScale.emplace_back(0.0f);
    ++mMatch->remainingBot;
    // Overwrites a credit that an earlier bot may have left under the same slot, which would
    // otherwise be paid out at this bot's fall.
    engine::PlayerPrefs::SetString(std::to_string(slot), "");
    // Comes last, when the scale, the slot and the kill count are already set.
    bot.GetComponent<PowerUp>()->initializeSpecs(startingKills);
    return bot;
}

void BotArena::ClearBots() {
    for (const engine::Ref<engine::GameObject>& bot : mMatch->bots) {
        if (bot) {
            scene().Destroy(*bot);
        }
    }
    // Both lists are emptied together to stay parallel. The knockOuts and creditedKnockOuts counts
    // are kept.
    mMatch->bots.clear();
    mMatch->botTargetScale.clear();
    mMatch->remainingBot = 0;
}

engine::GameObject& BotArena::AddCamera(const glm::vec3& position, const glm::quat& rotation) {
    engine::GameObject& camera = scene().CreateObject("Main Camera");
    camera.tag = "MainCamera";
    camera.transform().SetPositionAndRotation(position, rotation);
    camera.AddComponent<engine::Camera>();
    return camera;
}

void BotArena::Frames(int count) {
    mRuntime.Frames(count, kFrameSeconds);
}

void BotArena::RunFor(float seconds) {
    mRuntime.RunFor(seconds, kFrameSeconds);
}

} // namespace test
