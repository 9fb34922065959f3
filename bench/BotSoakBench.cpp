// bench/BotSoakBench.cpp: ten minutes of game time of six bots fighting in a small arena with the player
// parked out of reach: how often they knock each other out, and what a frame of it costs.
//
// The water drops are not part of this build, so a stand-in pushes instead: several times a second each
// bot pushes the fighters in a narrow cone ahead of it within its water reach with its water force, and
// records itself as their last hitter, as the drops would. A lobby that is down to its last bot starts
// over as a new match (countdown included).
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/prefs.h"

#include "content/Layers.h"
#include "support/BotFixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr float kShovePeriodSeconds = 0.05f;
constexpr float kShoveHalfAngleDegrees = 15.0f;
// Bot water lives 2 s at 5 units per second.
constexpr float kDropReach = 10.0f;
constexpr float kCountdownSeconds = 3.0f;
constexpr float kSoakSeconds = 600.0f;
constexpr int kBots = 6;
constexpr float kH = test::BotArena::kStandHeight;

class WaterShove final : public engine::Component {
protected:
    void Start() override {
        mGun = GetComponent<BulletSpawner>();
        mMatch = MatchStateT<Family0>::FindByTag(scene());
        InvokeRepeating(
            "Shove", [this] { Shove(); }, kShovePeriodSeconds, kShovePeriodSeconds);
    }

private:
    void Shove() {
        if (!mGun || mGun->dead || !gameObject().activeInHierarchy()) {
            return;
        }
        const engine::Transform& self = transform();
        const float reach = std::min(kDropReach, mGun->BulletDestroyDistanceWithBoost) + self.localScale().x;
        runtime().Get<engine::PhysicsWorld>().OverlapSphere(self.position(), reach,
                                                            content::Mask(content::layers::kFighters), mHits);
        for (engine::Collider* hit : mHits) {
            engine::GameObject& other = hit->gameObject();
            if (&other == &gameObject() ||
                engine::Angle(self.forward(), other.transform().position() - self.position()) >
                    kShoveHalfAngleDegrees) {
                continue;
            }
            const auto* victim = other.GetComponent<BulletSpawner>();
            engine::PlayerPrefs::SetString(victim ? std::to_string(victim->BotID) : "player",
                                           std::to_string(mGun->BotID));
            auto* body = other.GetComponent<engine::Rigidbody>();
            if (body && mMatch && mMatch->playing) {
                body->AddForce(self.forward() * mGun->BulletForceBot0);
            }
        }
    }

    BulletSpawner* mGun = nullptr;
    MatchStateT<Family0>* mMatch = nullptr;
    std::vector<engine::Collider*> mHits;
};

struct SoakResult {
    int knockOuts = 0;
    int credited = 0;
    int matches = 0;
    int matchesWithoutEnd = 0;
};

void NewMatch(test::BotArena& arena) {
    arena.ClearBots();
    for (int i = 0; i < kBots; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / kBots;
        const glm::vec3 outward(std::sin(angle), 0.0f, std::cos(angle));
        arena.AddBot(glm::vec3(0.0f, kH, 0.0f) + outward * 8.0f, 0, engine::LookRotation(-outward))
            .AddComponent<WaterShove>();
    }
    arena.Match().playing = false;
}

SoakResult Soak(uint64_t seed) {
    test::BotArena arena(seed);
    arena.AddFloor(glm::vec3(0.0f), glm::vec2(36.0f, 36.0f));
    // The player stands on a floor of its own, far off and kinematic: seen by nobody, pushed by nobody.
    arena.AddFloor(glm::vec3(200.0f, 0.0f, 0.0f), glm::vec2(10.0f, 10.0f));
    arena.AddPlayer(glm::vec3(200.0f, kH, 0.0f));
    arena.Body(arena.Player()).SetIsKinematic(true);
    for (const glm::vec3 point :
         {glm::vec3(-11.0f, kH, -11.0f), glm::vec3(11.0f, kH, -11.0f), glm::vec3(11.0f, kH, 11.0f),
          glm::vec3(-11.0f, kH, 11.0f), glm::vec3(0.0f, kH, 0.0f)}) {
        arena.AddWanderPoint(point);
    }
    SoakResult result;
    const int frames = static_cast<int>(kSoakSeconds / test::BotArena::kFrameSeconds);
    const int countdownFrames = static_cast<int>(kCountdownSeconds / test::BotArena::kFrameSeconds);
    // A match still undecided after two minutes (the survive clock's length) starts over too.
    const int longestMatchFrames = static_cast<int>(120.0f / test::BotArena::kFrameSeconds);
    int matchFrame = 0;
    NewMatch(arena);
    for (int frame = 0; frame < frames; ++frame) {
        arena.Frames(1);
        ++matchFrame;
        if (matchFrame == countdownFrames) {
            arena.Match().playing = true;
        }
        const bool decided = arena.Match().remainingBot <= 1;
        if (decided || matchFrame >= longestMatchFrames) {
            ++result.matches;
            result.matchesWithoutEnd += decided ? 0 : 1;
            NewMatch(arena);
            matchFrame = 0;
        }
    }
    result.knockOuts = arena.Match().knockOuts;
    result.credited = arena.Match().creditedKnockOuts;
    return result;
}

void BM_BotSoak(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    SoakResult result;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        result = Soak(static_cast<uint64_t>(state.range(0)));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double minutes = kSoakSeconds / 60.0;
    state.counters["knockOutsPerMinute"] = result.knockOuts / minutes;
    state.counters["creditedShare"] =
        result.knockOuts ? static_cast<double>(result.credited) / result.knockOuts : 0.0;
    state.counters["matches"] = result.matches;
    state.counters["matchesTimedOut"] = result.matchesWithoutEnd;
    state.counters["msPerFrame"] = 1000.0 * seconds / (kSoakSeconds / test::BotArena::kFrameSeconds);
}

} // namespace

BENCHMARK(BM_BotSoak)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
