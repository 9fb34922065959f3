// combat/MoveSpinner.cpp: the player's movement.
#include "combat/MoveSpinner.h"

#include "engine/math.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/ui.h"

#include "combat/Pickups.h"
#include "combat/ScreenLabel.h"
#include "game/ChangePlayerRegion.h"
#include "game/PlayerFlags.h"
#include "game/SavedProgress.h"

#include <algorithm>

namespace {
// Above zero, so a fighter that turns away from a bot can still creep out of contact.
constexpr float kContactCrawlSpeed = 0.1f;
constexpr float kLowestHeight = -5.0f;
constexpr float kHighestHeight = 15.0f;
// The band's top is set for a fresh fighter. A fighter's origin is the middle of its body, one unit of its
// own scale above its feet, so a grown one stands that much higher: the top rises with it, or a giant would
// be pressed into the floor and stuck there.
constexpr float kFreshScale = 3.0f;
constexpr float kBoostedMultiplier = 1.7f;
constexpr float kBoostSeconds = 7.0f;
constexpr size_t kBoosterRoutines = 2; // the one a pickup restarts and the one it stops
} // namespace

template <class Family>
void MoveSpinnerT<Family>::Start() {
    // Room for the booster routines ahead, so that a pickup's take allocates none.
    ReserveScheduled(0, kBoosterRoutines);
    NamePanelHeight = 14;
    if (engine::GameObject* panel = plate.Create(scene(), NamePanelPrefab, transform().position())) {
        NamePanel = panel;
        SetNamePanel(*panel, engine::PlayerPrefs::GetString(keys::kPlayerName), PlayerFlags::PlayerFlag());
    }
    // Without a manager the fighter can turn but FixedUpdate never advances it.
    manager = MatchStateT<Family>::FindByTag(scene());
    // Whatever the speed is at this moment is what OnCollisionExit restores. A change made before
    // Start is therefore kept, while a later one lasts only until the next contact with a bot
    // ends.
    firstSpeed = speed;
    RBody = GetComponent<engine::Rigidbody>();
    boosterMultiplier = 1.0f;
}

template <class Family>
void MoveSpinnerT<Family>::FixedUpdate() {
    const float step = runtime().time.fixedDeltaTime();
    if (RBody) {
        const glm::vec3 velocity = RBody->velocity();
        // Limits only the body's physical velocity: a push to 30 is scaled back to 20 with its
        // direction kept. The steady advance below sets the position directly and is not subject
        // to this cap.
        if (glm::length(velocity) > maxSpeed) {
            RBody->SetVelocity(glm::normalize(velocity) * maxSpeed);
        }
    }
    // An assigned joystick takes precedence; the runtime's stick input is read only when there is
    // none.
    const glm::vec2 stick =
        joystick ? glm::vec2(joystick->Horizontal(), joystick->Vertical()) : runtime().input.stick();
    h = stick.x;
    v = stick.y;
    movement = glm::vec3(h, 0.0f, v);
    // A centred stick gives no direction to look along, so the fighter keeps its present facing.
    if (h != 0.0f || v != 0.0f) {
        const glm::quat look = engine::LookRotation(movement, engine::kUp);
        // Turns by a fraction of the remaining way: at a sensitivity of 20 and a step of 0.02
        // seconds, 0.4 of it each step, so the turn eases in.
        transform().SetRotation(engine::Lerp(transform().rotation(), look, JoystickSens * step));
    }
    // Only the advance and the height band wait for play; the velocity cap and steering above also
    // work before the match and during the pause that getMadBool makes.
    if (!manager || !manager->playing || manager->getMadBool) {
        return;
    }
    // The advance uses the facing of the step before, so the first step after start does not move.
    transform().SetPosition(transform().position() + moveDirection * step * speed * boosterMultiplier);
    moveDirection = engine::Normalized(transform().forward());
    const glm::vec3 position = transform().position();
    // A fighter of scale 5 may rise to 17; at scale 3 or below the limit stays 15.
    const float highest = kHighestHeight + std::max(0.0f, transform().localScale().y - kFreshScale);
    transform().SetPosition(
        glm::vec3(position.x, glm::clamp(position.y, kLowestHeight, highest), position.z));
}

template <class Family>
void MoveSpinnerT<Family>::LateUpdate() {
    plate.Follow(scene(), NamePanel.Get(), transform(), NamePanelHeight);
}

// Written again for as long as contact lasts, so a speed set by ScoreKnockOut in the meantime is
// overwritten by the crawl.
template <class Family>
void MoveSpinnerT<Family>::OnCollisionStay(const engine::Collision& collision) {
    if (collision.gameObject().CompareTag("bot0")) {
        collisionWithBot = true;
        speed = kContactCrawlSpeed;
    }
}

// When two bots are touched and one leaves, the speed returns for a moment, until the other's next
// OnCollisionStay lowers it again.
template <class Family>
void MoveSpinnerT<Family>::OnCollisionExit(const engine::Collision& collision) {
    if (collision.gameObject().CompareTag("bot0")) {
        collisionWithBot = false;
        // The start value wins over whatever the knock-outs made of the speed meanwhile.
        speed = firstSpeed;
    }
}

template <class Family>
void MoveSpinnerT<Family>::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& pickup = other.gameObject();
    // A whole-match speed booster leaves the arena's speed pickups to the bots.
    if (pickup.CompareTag("speedUpBooster") &&
        engine::PlayerPrefs::GetInt(keys::kSpeedBoosterSelected) != 1) {
        // Passing the handle lets a second pickup restart the seven seconds instead of leaving two
        // timers running.
        TakePickup(*this, pickup, keys::kSpeedBoosterCount, speedBoosterCount, SetBoosterBool(),
                   waypointHandle);
    }
    // regionID exists only in families with regions, so the test must be made at compile time; an
    // ordinary if would not compile for the others.
    if constexpr (kHasRegions<Family>) {
        if (const ChangePlayerRegion* marker = ChangePlayerRegion::Of(pickup)) {
            this->regionID = marker->regionID;
        }
    }
}

// A speed of 5 becomes 8.5 for seven seconds. The multiplier is kept apart from speed, so
// knock-outs and bot contact can change the speed meanwhile without disturbing the boost.
// speedBoosterBool marks the boost as a pickup's, which EndPickupBoost relies on.
template <class Family>
engine::Routine MoveSpinnerT<Family>::SetBoosterBool() {
    boosterMultiplier = kBoostedMultiplier;
    speedBoosterBool = true;
    ShowBoosterLook(speedUpBoosterObject.Get(), speedUpBoosterEffect.Get());
    HapticPulse();
    co_await engine::WaitForSeconds(kBoostSeconds);
    boosterMultiplier = 1.0f;
    speedBoosterBool = false;
    HideBoosterLook(speedUpBoosterObject.Get(), speedUpBoosterEffect.Get());
    HapticPulse();
    GameSounds::Of(runtime()).Play(Cue::BoosterEnd);
}

// Changes the panel only; the stored name that Start reads is not written.
template <class Family>
void MoveSpinnerT<Family>::ShowPlayerName(const std::string& name) {
    if (NamePanel) {
        SetNamePanelName(*NamePanel, name);
    }
}

template <class Family>
void MoveSpinnerT<Family>::ShowNamePanel(bool shown) {
    if (NamePanel) {
        NamePanel->SetActive(shown);
    }
}

// Has no timer and leaves speedBoosterBool false, which is how EndPickupBoost tells it from a
// pickup's boost. It must come after Start, which sets the multiplier back to 1.
template <class Family>
void MoveSpinnerT<Family>::StartMatchBooster(float multiplier) {
    boosterMultiplier = multiplier;
    ShowBoosterLook(speedUpBoosterObject.Get(), speedUpBoosterEffect.Get());
}

// The speed arrives finished and replaces the old one, while the rise adds up: two knock-outs with
// a rise of 2 take the panel from 14 to 18.
template <class Family>
void MoveSpinnerT<Family>::ScoreKnockOut(float newSpeed, int panelRise) {
    speed = newSpeed;
    NamePanelHeight += panelRise;
}

// The leading :: selects the free function; without it the name would resolve to this member.
template <class Family>
void MoveSpinnerT<Family>::KeepRingSize(float rate) {
    ::KeepRingSize(speedUpBoosterObject.Get(), rate);
}

// Hides the ring alone; the multiplier and any running boost timer are untouched.
template <class Family>
void MoveSpinnerT<Family>::HideSpeedRing() {
    if (speedUpBoosterObject) {
        speedUpBoosterObject->SetActive(false);
    }
}

template <class Family>
void MoveSpinnerT<Family>::EndPickupBoost() {
    if (!speedBoosterBool) {
        return;
    }
    // A stopped routine never gets past its wait, so the lines below do its closing work by hand,
    // without the pulse and the sound of a normal end.
    StopCoroutine(waypointHandle);
    // Cleared so that the next pickup is not handed a routine that has already been stopped.
    waypointHandle = {};
    boosterMultiplier = 1.0f;
    speedBoosterBool = false;
    HideBoosterLook(speedUpBoosterObject.Get(), speedUpBoosterEffect.Get());
}

// Either ring effect may be unassigned, and is then skipped.
template <class Family>
void MoveSpinnerT<Family>::ResetForReplay(float startSpeed) {
    if (ring) {
        ring->Play();
    }
    if (rotateRing) {
        rotateRing->Play();
    }
    speed = startSpeed;
}

template <class Family>
void MoveSpinnerT<Family>::Fields(engine::FieldWriter& out) const {
    if constexpr (kHasRegions<Family>) {
        out.Field("regionID", this->regionID);
    }
    out.Field("NamePanel", NamePanel);
    out.Field("NamePanelHeight", NamePanelHeight);
    out.Field("moveDirection", moveDirection);
    out.Field("movement", movement);
    out.Field("speed", speed);
    out.Field("maxSpeed", maxSpeed);
    out.Field("JoystickSens", JoystickSens);
    out.Field("speedUpBoosterObject", speedUpBoosterObject);
    out.Field("boosterMultiplier", boosterMultiplier);
    out.Field("speedBoosterBool", speedBoosterBool);
    out.Field("collisionWithBot", collisionWithBot);
}

// As the templates are defined in this source file, a new family needs a line here before its
// movement class can link.
template class MoveSpinnerT<Family0>;
template class MoveSpinnerT<Family1>;
template class MoveSpinnerT<Family2>;
