// app/Autopilot.cpp: the autopilot's policy and its tally of the match.
#include "Autopilot.h"

#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/reflect.h"
#include "engine/scene.h"
#include "engine/ui.h"

#include "content/Layers.h"
#include "game/SavedProgress.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr const char* kMadnessButton = "PowerUpFor15KillButton";
// How near a bot must be for madness to be worth starting.
constexpr float kMadnessReach = 18.0f;
// A pickup is worth a detour when it is this much nearer than the nearest bot.
constexpr float kPickupDetour = 0.6f;
constexpr float kPickupReach = 20.0f;
// The water appears this far ahead of a fighter, in its own scale: a bot whose whole body is nearer than
// that is behind the muzzle, and a player backs off to get it in front again.
constexpr float kMuzzleDistance = 1.6f;
constexpr float kBackOffSlack = 4.0f;
constexpr float kBackOffTurnDegrees = 30.0f;
// The water leaves from the right of the fighter, about this much of its size out, and flies straight ahead:
// a player soon learns to turn a little left of a target to put the stream on it.
constexpr float kStreamSideOffset = 0.4f * 1.6f;
// A new target, or a moment's distraction, throws the aim off; watching where the stream lands brings it
// back within a few reaction times.
constexpr double kAimRedrawSeconds = 2.0;
// A bot facing us within this angle (about 25 degrees) has its water on us, and counts as this much nearer.
constexpr float kThreatCosine = 0.9f;
constexpr float kThreatDiscount = 0.5f;
// Within this much of touching (the colliders' sum, a little over for the push between them) a bot presses
// against us; one we face stands between us and the floor ahead, and facing it means within this cosine
// (about 45 degrees).
constexpr float kPressedSlack = 1.15f;
constexpr float kPressedCosine = 0.7f;
// Sliding faster than this, with no floor where a little more than half a second of the slide would take us,
// is being pushed off.
constexpr float kSlideSpeed = 3.0f;
constexpr float kSlideLookAhead = 0.6f;

// The published scalar fields of an object's components, read by name (top level only).
class FieldProbe final : public engine::FieldWriter {
public:
    void WriteBool(std::string_view name, bool value) override { Put(name, value ? 1.0 : 0.0); }
    void WriteInt(std::string_view name, int64_t value) override { Put(name, static_cast<double>(value)); }
    void WriteFloat(std::string_view name, double value) override { Put(name, value); }
    void WriteString(std::string_view, std::string_view) override {}
    void WriteVector(std::string_view, const float*, int) override {}
    void WriteNull(std::string_view) override {}
    void BeginList(std::string_view) override { ++mDepth; }
    void EndList() override { --mDepth; }

    static FieldProbe Of(const engine::GameObject& object) {
        FieldProbe probe;
        for (const auto& component : object.components()) {
            if (component->IsAlive()) {
                component->Fields(probe);
            }
        }
        return probe;
    }
    double Get(std::string_view name, double otherwise = 0.0) const {
        for (const auto& [key, value] : mValues) {
            if (key == name) {
                return value;
            }
        }
        return otherwise;
    }
    bool Flag(std::string_view name) const { return Get(name) != 0.0; }

private:
    void Put(std::string_view name, double value) {
        if (mDepth == 0) {
            mValues.emplace_back(std::string(name), value);
        }
    }
    std::vector<std::pair<std::string, double>> mValues;
    int mDepth = 0;
};

glm::vec2 Flat(const glm::vec3& v) {
    return glm::vec2(v.x, v.z);
}

// How far a fighter's body reaches out from its centre: its capsule's radius at its size.
float BodyRadius(const engine::GameObject& fighter) {
    const auto* capsule = fighter.GetComponent<engine::CapsuleCollider>();
    return capsule ? capsule->radius() * fighter.transform().localScale().x : 0.0f;
}

glm::vec2 Rotate(const glm::vec2& v, float degrees) {
    const float r = glm::radians(degrees);
    const float c = std::cos(r);
    const float s = std::sin(r);
    return glm::vec2(c * v.x - s * v.y, s * v.x + c * v.y);
}

// A bot slot from a credit key's value, or -1 for nobody.
int CreditSlot(const std::string& value) {
    int slot = -1;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), slot);
    return result.ec == std::errc() && result.ptr == value.data() + value.size() ? slot : -1;
}

struct BotView {
    engine::GameObject* object = nullptr;
    int slot = -1;
    bool down = false;
    float range = 0.0f; // how far its water reaches now
};

std::vector<BotView> Bots(engine::Scene& scene) {
    std::vector<BotView> bots;
    scene.ForEachObject([&](engine::GameObject& object) {
        if (object.tag != "bot0" || !object.isLive()) {
            return;
        }
        const FieldProbe fields = FieldProbe::Of(object);
        bots.push_back(BotView{&object, static_cast<int>(fields.Get("BotID", -1.0)), fields.Flag("dead"),
                               static_cast<float>(fields.Get("BulletDestroyDistanceWithBoost", 24.0))});
    });
    std::sort(bots.begin(), bots.end(), [](const BotView& a, const BotView& b) { return a.slot < b.slot; });
    return bots;
}

// The objects a fighter can stand on.
std::vector<const engine::GameObject*> Floors(engine::Scene& scene) {
    std::vector<const engine::GameObject*> floors;
    scene.ForEachObject([&](const engine::GameObject& object) {
        if (object.isLive() && object.activeInHierarchy() && object.layer() == content::layers::kFloor &&
            (object.GetComponent<engine::MeshCollider>() || object.GetComponent<engine::BoxCollider>())) {
            floors.push_back(&object);
        }
    });
    return floors;
}

bool InTriangle(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
    const auto side = [](const glm::vec2& u, const glm::vec2& v, const glm::vec2& w) {
        return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
    };
    const float d1 = side(p, a, b);
    const float d2 = side(p, b, c);
    const float d3 = side(p, c, a);
    const bool negative = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
    const bool positive = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
    return !(negative && positive);
}

// Whether a floor lies under the point, seen from above. This reads the floors' shapes rather than casting
// a ray through the physics world: a query there brings the broad phase up to date between steps, and the
// game would then play on from a different contact order than the same input gives without the autopilot,
// so its runs would not replay.
bool AnyFloorUnder(const std::vector<const engine::GameObject*>& floors, const glm::vec2& point) {
    for (const engine::GameObject* floor : floors) {
        const engine::Transform& transform = floor->transform();
        const glm::vec3 scale = transform.lossyScale();
        if (scale.x == 0.0f || scale.z == 0.0f) {
            continue;
        }
        // Into the floor's own frame, where slabs and tiles lie flat.
        const glm::vec3 offset = glm::vec3(point.x, transform.position().y, point.y) - transform.position();
        const glm::vec3 local = glm::inverse(transform.rotation()) * offset / scale;
        if (const auto* box = floor->GetComponent<engine::BoxCollider>()) {
            const glm::vec3 d = glm::abs(local - box->center());
            if (d.x <= box->size().x * 0.5f && d.z <= box->size().z * 0.5f) {
                return true;
            }
            continue;
        }
        const auto* mesh = floor->GetComponent<engine::MeshCollider>();
        const auto vertices = mesh->vertices();
        const auto indices = mesh->indices();
        const glm::vec2 at(local.x, local.z);
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
                indices[i + 2] >= vertices.size()) {
                continue;
            }
            const glm::vec3& a = vertices[indices[i]];
            const glm::vec3& b = vertices[indices[i + 1]];
            const glm::vec3& c = vertices[indices[i + 2]];
            if (InTriangle(at, glm::vec2(a.x, a.z), glm::vec2(b.x, b.z), glm::vec2(c.x, c.z))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::optional<AutopilotSkill> AutopilotSkill::Parse(const std::string& text) {
    if (text == "easy") {
        return AutopilotSkill{0.25f};
    }
    if (text == "medium") {
        return AutopilotSkill{0.5f};
    }
    if (text == "hard") {
        return AutopilotSkill{0.9f};
    }
    float level = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), level);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !(level >= 0.0f && level <= 1.0f)) {
        return std::nullopt;
    }
    return AutopilotSkill{level};
}

Autopilot::Autopilot(Game& game, AutopilotSkill skill)
    : mGame(game)
    , mSkill(skill)
    , mRandom(static_cast<std::mt19937::result_type>(game.seed() ^ 0x5eed5eedu)) {}

void Autopilot::BeforeFrame(float& seconds) {
    Steer(seconds);
}

void Autopilot::Steer(float seconds) {
    engine::SceneRuntime& runtime = mGame.runtime();
    engine::Scene& scene = runtime.scene;
    mClock += static_cast<double>(seconds);
    engine::GameObject* manager = scene.FindWithTag("manager");
    engine::GameObject* player = scene.FindWithTag("player");
    if (!manager || !player) {
        mPending.clear();
        return;
    }
    const FieldProbe match = FieldProbe::Of(*manager);
    if (!match.Flag("playing") || match.Flag("dead") || !player->activeInHierarchy()) {
        return;
    }

    if (mClock >= mNextAimDraw) {
        const float most = mSkill.aimErrorDegrees();
        mAimOffset = std::uniform_real_distribution<float>(-most, most)(mRandom);
        mNextAimDraw = mClock + kAimRedrawSeconds;
    }

    const glm::vec3 at = player->transform().position();
    const glm::vec2 here = Flat(at);
    glm::vec2 forward = Flat(player->transform().forward());
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec2(0.0f, 1.0f);

    // The bot to fight: the nearest one, but a bot whose water is on us counts as nearer, since answering it
    // is what keeps us on the floor, and one pressed against us comes first: we cannot walk away from it,
    // and while it stays we only crawl.
    const float ownRadius = BodyRadius(*player);
    float nearestBot = std::numeric_limits<float>::infinity();
    float bestScore = std::numeric_limits<float>::infinity();
    glm::vec2 aim = forward;
    const engine::GameObject* target = nullptr;
    float targetDistance = 0.0f;
    const engine::GameObject* pusher = nullptr; // the nearest bot spraying at us
    float pusherDistance = std::numeric_limits<float>::infinity();
    for (const BotView& bot : Bots(scene)) {
        if (bot.down || !bot.object->activeInHierarchy()) {
            continue;
        }
        const glm::vec2 to = Flat(bot.object->transform().position()) - here;
        const float distance = glm::length(to);
        if (distance <= 1e-3f) {
            continue;
        }
        nearestBot = std::min(nearestBot, distance);
        const glm::vec2 botFacing = Flat(bot.object->transform().forward());
        const bool onUs = distance < bot.range && glm::length(botFacing) > 1e-4f &&
                          glm::dot(glm::normalize(botFacing), -to / distance) > kThreatCosine;
        if (onUs && distance < pusherDistance) {
            pusher = bot.object;
            pusherDistance = distance;
        }
        const bool pressing = distance <= (ownRadius + BodyRadius(*bot.object)) * kPressedSlack;
        const float score = pressing ? 0.0f : onUs ? distance * kThreatDiscount : distance;
        if (score < bestScore) {
            bestScore = score;
            aim = to / distance;
            target = bot.object;
            targetDistance = distance;
        }
    }
    const float scale = player->transform().localScale().x;
    const std::vector<const engine::GameObject*> floors = Floors(scene);
    if (target != mTarget) {
        mTarget = target;
        mNextAimDraw = mClock; // a new target: aim afresh next frame
        mBackingOff = false;
    }
    // The stream runs parallel to the facing, off to the right, and is aimed by turning left until it passes
    // through the bot; along it, the water first appears this far out. A target whose far side lies short of
    // that along the stream cannot be hit however we turn: turn away (a little to the side, to come round
    // again) until it is out in front of the muzzle. One pressed against us reaches past the muzzle with its
    // far side, where the water still lands on it, unless we have outgrown it two and a half times over:
    // then nothing but getting away from it helps, and while it touches us its own water pushes us off it.
    const float muzzle = kMuzzleDistance * scale;
    const float side = kStreamSideOffset * scale;
    const float targetRadius = target ? BodyRadius(*target) : 0.0f;
    const float alongStream = std::sqrt(std::max(targetDistance * targetDistance - side * side, 0.0f));
    if (target && alongStream + targetRadius < muzzle) {
        mBackingOff = true;
    } else if (!target || alongStream > muzzle + kBackOffSlack) {
        mBackingOff = false;
    }
    if (mBackingOff) {
        aim = Rotate(-aim, kBackOffTurnDegrees);
    }
    if (target && !mBackingOff && targetDistance > side) {
        aim = Rotate(aim, glm::degrees(std::asin(side / targetDistance)));
    }
    // Being carried toward an edge: turn into the push, at whoever is spraying us, or against the slide.
    const auto* body = player->GetComponent<engine::Rigidbody>();
    const glm::vec2 slide = body ? Flat(body->velocity()) : glm::vec2(0.0f);
    const float sliding = glm::length(slide);
    const bool pushedOff =
        sliding > kSlideSpeed &&
        !AnyFloorUnder(floors, here + slide / sliding * (sliding * kSlideLookAhead + ownRadius));
    if (pushedOff) {
        if (pusher) {
            aim = glm::normalize(Flat(pusher->transform().position()) - here);
        } else {
            aim = -slide / sliding;
        }
    }
    // The error shrinks as the player watches the stream.
    mAimOffset *= std::exp(-seconds / (2.0f * mSkill.reactionSeconds()));
    std::vector<engine::GameObject*> pickups;
    std::vector<engine::GameObject*> ofKind;
    for (const char* tag : {"waterRangeBooster", "speedUpBooster"}) {
        scene.FindGameObjectsWithTag(tag, ofKind);
        pickups.insert(pickups.end(), ofKind.begin(), ofKind.end());
    }
    // No detour while being pushed off.
    float nearestPickup = pushedOff ? 0.0f : std::min(kPickupReach, nearestBot * kPickupDetour);
    for (engine::GameObject* pickup : pickups) {
        if (!pickup->activeInHierarchy()) {
            continue;
        }
        const glm::vec2 to = Flat(pickup->transform().position()) - here;
        const float distance = glm::length(to);
        if (distance > 1e-3f && distance < nearestPickup) {
            nearestPickup = distance;
            aim = to / distance;
        }
    }
    aim = Rotate(aim, mAimOffset);

    // Keep off the edges: the ground must be there along the way ahead, farther out the faster we go.
    const float speed = static_cast<float>(FieldProbe::Of(*player).Get("speed", 8.0));
    const float reach = std::max(3.0f, speed * 0.5f) + ownRadius;
    const auto onFloor = [&](const glm::vec2& direction) {
        for (const float part : {0.35f, 0.7f, 1.0f}) {
            if (!AnyFloorUnder(floors, here + direction * reach * part)) {
                return false;
            }
        }
        return true;
    };
    // Pressed against the bot we aim at, we cannot walk past it: the way ahead ends at it, whatever lies
    // beyond. Turning away from the edge behind it would only swing the stream off it and leave us locked.
    const glm::vec2 toTarget = target ? (Flat(target->transform().position()) - here) / targetDistance : aim;
    const bool blockedByTarget = target && targetDistance <= (ownRadius + targetRadius) * kPressedSlack &&
                                 glm::dot(aim, toTarget) > kPressedCosine;
    glm::vec2 choice = aim;
    if (!blockedByTarget && !onFloor(aim)) {
        bool found = false;
        for (float turn = 30.0f; turn <= 180.0f && !found; turn += 30.0f) {
            for (const float sign : {1.0f, -1.0f}) {
                const glm::vec2 candidate = Rotate(aim, sign * turn);
                if (onFloor(candidate)) {
                    choice = candidate;
                    found = true;
                    break;
                }
            }
        }
        if (!found && glm::length(here) > 1e-3f) {
            choice = -here / glm::length(here); // nothing ahead holds: head for the middle
        }
    }

    // A person acts on what they saw a moment ago.
    mPending.emplace_back(mClock + static_cast<double>(mSkill.reactionSeconds()), choice);
    std::optional<glm::vec2> act;
    while (!mPending.empty() && mPending.front().first <= mClock) {
        act = mPending.front().second;
        mPending.pop_front();
    }
    if (act) {
        runtime.input.SetGamepadStick(*act);
    }

    // Madness, once charged and a bot is within reach, after the same moment of reaction.
    engine::UiSystem& ui = runtime.Get<engine::UiSystem>();
    engine::GameObject* button = scene.Find(kMadnessButton);
    const auto* control = button ? button->GetComponent<engine::Button>() : nullptr;
    const bool ready = control && button->activeInHierarchy() && control->interactable &&
                       !match.Flag("getMadBool") && nearestBot < kMadnessReach;
    if (!ready) {
        mMadnessSeenAt.reset();
        return;
    }
    if (!mMadnessSeenAt) {
        mMadnessSeenAt = mClock;
    }
    if (mClock - *mMadnessSeenAt >= static_cast<double>(mSkill.reactionSeconds()) &&
        ui.PressButton(kMadnessButton) == engine::PressResult::Clicked) {
        mGame.NoteAction({"press", kMadnessButton});
        mMadnessSeenAt.reset();
    }
}

void Autopilot::AfterFrame() {
    Observe();
}

void Autopilot::Observe() {
    engine::SceneRuntime& runtime = mGame.runtime();
    engine::Scene& scene = runtime.scene;
    engine::GameObject* manager = scene.FindWithTag("manager");
    // Null once the player is out of the arena (it is switched off).
    engine::GameObject* player = scene.FindWithTag("player");
    if (!manager) {
        return;
    }
    if (manager != mScene) {
        // A new arena (or the same one reloaded): a new match.
        mScene = manager;
        mTally = Tally{};
        mBotDown.clear();
        mWasDead = mWasMad = mHadWaterBoost = mHadSpeedBoost = false;
        mPending.clear();
    }
    const FieldProbe match = FieldProbe::Of(*manager);
    mTally.level = static_cast<int>(match.Get("LEVEL"));
    mTally.mode = static_cast<int>(match.Get("classicOrSurvive"));
    const bool playing = match.Flag("playing");
    const bool dead = match.Flag("dead");
    const bool won = match.Flag("gameWinBool");
    if (playing) {
        mTally.started = true;
    }
    if (!mTally.started || mTally.result) {
        return;
    }
    const double dt = static_cast<double>(runtime.time.deltaTime());
    mTally.seconds += dt;

    const auto knockOut = [this] {
        if (!mTally.firstKnockOut) {
            mTally.firstKnockOut = mTally.seconds;
        }
    };
    const std::vector<BotView> bots = Bots(scene);
    // Pressed against a bot, as the player's own movement knows it (it crawls then).
    const bool touching = player && FieldProbe::Of(*player).Flag("collisionWithBot");
    for (const BotView& bot : bots) {
        const size_t slot = static_cast<size_t>(std::max(bot.slot, 0));
        if (mBotDown.size() <= slot) {
            mBotDown.resize(slot + 1, false);
        }
        if (bot.down && !mBotDown[slot]) {
            knockOut();
            const std::string credit = engine::PlayerPrefs::GetString(std::to_string(bot.slot));
            if (credit == keys::kPlayerCredit) {
                ++mTally.byPlayer;
            } else if (const int by = CreditSlot(credit);
                       by >= 0 && by != bot.slot && by < static_cast<int>(bots.size())) {
                // "333" and slots beyond the lobby name nobody, as the match's own booking reads them.
                ++mTally.byBots;
            } else {
                ++mTally.selfFalls;
            }
        }
        mBotDown[slot] = bot.down;
    }
    if (touching && playing) {
        mTally.contact += dt;
        mTally.longestContact = std::max(mTally.longestContact, mTally.contact);
    } else {
        if (mTally.contact > static_cast<double>(kLockSeconds)) {
            ++mTally.locks;
        }
        mTally.contact = 0.0;
    }

    const FieldProbe own = player ? FieldProbe::Of(*player) : FieldProbe();
    const bool water = own.Flag("waterBoosterBool");
    const bool speed = own.Flag("speedBoosterBool");
    mTally.pickups += (water && !mHadWaterBoost) + (speed && !mHadSpeedBoost);
    mHadWaterBoost = water;
    mHadSpeedBoost = speed;
    const bool mad = match.Flag("getMadBool");
    mTally.madness += mad && !mWasMad;
    mWasMad = mad;
    if (mTally.mode == 2 && match.Get("surviveTime", 1.0) <= 0.0 && !dead) {
        mTally.surviveClockReached = true;
    }

    if (dead && !mWasDead) {
        knockOut();
        const int slot = CreditSlot(engine::PlayerPrefs::GetString(keys::kPlayerCredit));
        const bool credited = slot >= 0 && slot < static_cast<int>(bots.size());
        mTally.playerFall = credited ? "credited" : "self";
        mTally.result = "lost";
    } else if (won) {
        mTally.result = "won";
    }
    mWasDead = dead;
    if (mTally.result && mTally.contact > static_cast<double>(kLockSeconds)) {
        ++mTally.locks;
    }
}

nlohmann::ordered_json Autopilot::Report() const {
    using Json = nlohmann::ordered_json;
    const auto optional = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
    Json report = Json::object();
    report["skill"] = mSkill.level;
    report["level"] = mTally.level;
    report["mode"] = mTally.mode == 2 ? "survive" : "classic";
    report["result"] = optional(mTally.result);
    report["seconds"] = mTally.seconds;
    report["firstKnockOutSeconds"] = optional(mTally.firstKnockOut);
    report["knockOuts"] = {
        {"byPlayer", mTally.byPlayer}, {"byBots", mTally.byBots}, {"selfFalls", mTally.selfFalls}};
    report["playerFall"] = optional(mTally.playerFall);
    report["contactSeconds"] = mTally.longestContact;
    report["locks"] = mTally.locks;
    report["pickups"] = mTally.pickups;
    report["madness"] = mTally.madness;
    report["surviveClockReached"] = mTally.surviveClockReached;
    return report;
}
