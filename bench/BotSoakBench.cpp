// bench/BotSoakBench.cpp: ten minutes of game time of a full lobby of bots fighting on the level-20 arena
// (the shipped arena file, the game's own scene builder, water, steering and match controller) with the
// player parked out of everyone's reach: how often the bots knock each other out, how many of those falls a
// hit is credited with, and what a frame of it costs.
//
// The player hovers far outside the arena, so no bot sees it and no water reaches it; it is put back every
// frame so that it never falls. A match whose lobby is down to its last bot (which then hunts the player
// and runs off the edge) or that is still undecided after two minutes starts over as a new match, from the
// pre-match menu through the countdown.
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs.h"

#include "combat/BulletSpawner.h"
#include "content/ArenaData.h"
#include "content/Assets.h"
#include "game/MatchState.h"
#include "match/GameManager.h"
#include "support/MatchFixture.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr float kSoakSeconds = 600.0f;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kLongestMatchSeconds = 120.0f;
constexpr int kLevel = 20;
const glm::vec3 kParking(300.0f, 10.0f, 300.0f);

struct SoakResult {
    int knockOuts = 0;
    int credited = 0;
    int matches = 0;
    int matchesWithoutEnd = 0;
};

void Park(test::MatchFixture& f) {
    engine::GameObject& player = f.player();
    player.transform().SetPosition(kParking);
    if (auto* body = player.GetComponent<engine::Rigidbody>()) {
        body->SetVelocity(glm::vec3(0.0f));
    }
}

// Knock-outs of the match so far: slots booked out, and how many of those a bot was credited with.
void Count(test::MatchFixture& f, SoakResult& result) {
    const GameManager& match = f.match();
    result.knockOuts += match.numberOfSpawners - match.remainingBot;
    for (int slot = 0; slot < match.numberOfSpawners; ++slot) {
        const auto* gun = f.bot(slot).GetComponent<BulletSpawner>();
        if (!gun || !gun->dead) {
            continue;
        }
        // A fall is credited when the faller's credit key names another bot of the lobby.
        const std::string credit = engine::PlayerPrefs::GetString(std::to_string(gun->BotID));
        int killer = -1;
        std::from_chars(credit.data(), credit.data() + credit.size(), killer);
        result.credited += killer >= 0 && killer < match.numberOfSpawners && killer != gun->BotID ? 1 : 0;
    }
}

SoakResult Soak(uint64_t seed) {
    test::MatchFixture f(1, kLevel, seed);
    content::ArenaLoad load = content::LoadArena(content::AssetsDir() / "arenas", kLevel);
    if (!load.arena) {
        for (const std::string& error : load.errors) {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
        std::abort();
    }
    f.arena() = std::move(*load.arena);
    SoakResult result;
    float played = 0.0f;
    while (played < kSoakSeconds) {
        f.Open();
        f.StartPlaying();
        played += 3.1f;
        float matchSeconds = 0.0f;
        bool decided = false;
        while (!decided && matchSeconds < kLongestMatchSeconds && played < kSoakSeconds) {
            Park(f);
            f.Frames(1);
            matchSeconds += kFrameSeconds;
            played += kFrameSeconds;
            decided = f.match().remainingBot <= 1 || f.match().gameWinBool;
        }
        ++result.matches;
        result.matchesWithoutEnd += decided ? 0 : 1;
        Count(f, result);
    }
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
    state.counters["msPerFrame"] = 1000.0 * seconds / (kSoakSeconds / kFrameSeconds);
}

} // namespace

BENCHMARK(BM_BotSoak)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
