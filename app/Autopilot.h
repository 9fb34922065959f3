// app/Autopilot.h: a player for tools and tests, playing through the same input a person gives.
//
// While a match is on, the autopilot steers with the gamepad stick (the fighter always runs forward and
// sprays where it faces, so steering is aiming). It picks the nearest bot still in the arena, a bot whose
// water is on it counting as nearer, and turns a little left of it so that the stream, which leaves from the
// fighter's right, passes through it; a bot inside the muzzle it turns away from until it is in front again.
// It takes a pickup lying nearer than that bot, keeps its course on the floor by probing the ground ahead
// the way a player looks ahead, turns into a push that is carrying it off the floor, and clicks the madness
// button once it is charged and a bot is near. Menus are left to the script.
//
// Skill runs from 0 to 1 (the names easy, medium and hard are 0.25, 0.5 and 0.9): a player of skill s sees
// the arena 0.5 - 0.4 s seconds late and aims up to 30 (1 - s) degrees off when it takes a new target (and
// every two seconds, a moment's distraction), the error shrinking as it watches the stream, over about two
// reaction times. The autopilot draws from its own random stream, seeded from the game's seed, so the game's
// own randomness is the same with and without it.
//
// It also keeps a tally of the match as it saw it, published in the scenario driver's state as
// "autopilot": see Report().
#pragma once

#include "Game.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <optional>
#include <random>
#include <string>

struct AutopilotSkill {
    float level = 0.5f;
    float reactionSeconds() const { return 0.5f - 0.4f * level; }
    float aimErrorDegrees() const { return 30.0f * (1.0f - level); }

    // "easy", "medium", "hard" or a number from 0 to 1.
    static std::optional<AutopilotSkill> Parse(const std::string& text);
};

class Autopilot final : public FrameTap {
public:
    // Contact with a bot for longer than this counts as a lock.
    static constexpr float kLockSeconds = 3.0f;

    Autopilot(Game& game, AutopilotSkill skill);

    void BeforeFrame(float& seconds) override;
    void AfterFrame() override;

    // The tally of the current (or last) match: {"skill", "level", "mode" ("classic"|"survive"),
    // "result" ("won"|"lost"|null while it runs), "seconds" (game time from the first moment of play to the
    // result), "firstKnockOutSeconds" (null before one), "knockOuts" {"byPlayer", "byBots", "selfFalls"},
    // "playerFall" ("credited"|"self"|null), "contactSeconds" (the longest stretch touching a bot),
    // "locks" (stretches longer than kLockSeconds), "pickups", "madness" (times madness began),
    // "surviveClockReached"}.
    nlohmann::ordered_json Report() const;

private:
    struct Tally {
        int level = 0;
        int mode = 0;
        bool started = false;
        std::optional<std::string> result;
        double seconds = 0.0;
        std::optional<double> firstKnockOut;
        int byPlayer = 0;
        int byBots = 0;
        int selfFalls = 0;
        std::optional<std::string> playerFall;
        double contact = 0.0;
        double longestContact = 0.0;
        int locks = 0;
        int pickups = 0;
        int madness = 0;
        bool surviveClockReached = false;
    };

    void Steer(float seconds);
    void Observe();

    Game& mGame;
    AutopilotSkill mSkill;
    std::mt19937 mRandom;
    // Sticks decided but not yet acted on: (game time to act, stick).
    std::deque<std::pair<double, glm::vec2>> mPending;
    double mClock = 0.0; // unscaled seconds since the autopilot began
    float mAimOffset = 0.0f;
    double mNextAimDraw = 0.0;
    const engine::GameObject* mTarget = nullptr; // the bot aimed at last frame
    bool mBackingOff = false;                    // turning away from a target too near to hit
    std::optional<double> mMadnessSeenAt;
    // Last frame's view, for the edges.
    bool mWasDead = false;
    bool mWasMad = false;
    bool mHadWaterBoost = false;
    bool mHadSpeedBoost = false;
    std::vector<bool> mBotDown;
    const void* mScene = nullptr; // the manager object the tally belongs to
    Tally mTally;
};
