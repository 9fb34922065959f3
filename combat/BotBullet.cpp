// combat/BotBullet.cpp: one drop of a bot's water.
#include "combat/BotBullet.h"

#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "combat/BulletSpawner.h"
#include "combat/WaterSplashes.h"
#include "game/SavedProgress.h"
#include "services/GameSounds.h"

#include <charconv>
#include <string_view>

namespace {
// A bot slot as the decimal text the credit keys use; `buffer` holds the characters.
std::string_view SlotText(int slot, char (&buffer)[12]) {
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), slot).ptr;
    return std::string_view(buffer, static_cast<size_t>(end - buffer));
}
} // namespace

template <class Family>
void BotBulletT<Family>::Awake() {
    manager = MatchStateT<Family>::FindByName(scene());
    mBody = GetComponent<engine::Rigidbody>();
    splashes = WaterSplashes::In(scene());
    // The shooter among the bots in play as the drop wakes (a slot's BotID is its own); it is taken on at
    // Start.
    scene().ForEachWithTag("bot0", [this](engine::GameObject& bot) {
        if (auto* gun = bot.GetComponent<BulletSpawnerT<Family>>(); gun && gun->BotID == bulletID) {
            shooterFound = &bot;
        }
    });
}

template <class Family>
void BotBulletT<Family>::Start() {
    engine::GameObject* bot = shooterFound.Get();
    if (!bot) {
        return;
    }
    if (auto* gun = bot->GetComponent<BulletSpawnerT<Family>>(); gun && gun->BotID == bulletID) {
        WhoFiredMe = bot;
        whoFiredMeBulletSpawner = gun;
        bulletForce = gun->BulletForceBot0;
    }
}

template <class Family>
void BotBulletT<Family>::OnEnable() {
    Invoke(
        "ReturnToPool", [this] { ReturnToPool(); }, kLifeSeconds);
    // A fresh drop meets its shooter only at its first frame, so its first flight keeps the template's
    // drift.
    if (const BulletSpawnerT<Family>* shooter = whoFiredMeBulletSpawner.Get()) {
        sideForce = shooter->sideForceForBullet;
        bulletForce = shooter->BulletForceBot0;
    }
    sideForcex = runtime().random.Range(-sideForce, sideForce);
    if (mBody) {
        // The gun turns the drop only after this, so the axis is the one of its previous flight.
        mBody->AddForce(sideForcex * transform().right());
    }
    if (manager && manager->restartGameBool) {
        ReturnToPool();
    }
}

template <class Family>
void BotBulletT<Family>::Update() {
    // One pose read and one write: every world query of a pooled drop goes through its pool's transform.
    engine::Transform& self = transform();
    const glm::vec3 position = self.position() + self.forward() * (speed * runtime().time.deltaTime());
    self.SetPosition(position);
    const BulletSpawnerT<Family>* shooter = whoFiredMeBulletSpawner.Get();
    if (!shooter) {
        return;
    }
    // Measured from where the shooter is now, and longer the bigger it has grown.
    const engine::Transform& shooterPlace = shooter->transform();
    const float growth = manager ? manager->SizeIncreaseRate * shooterPlace.localScale().x : 0.0f;
    const float range = shooter->BulletDestroyDistanceWithBoost + growth;
    const glm::vec3 offset = position - shooterPlace.position();
    if (range < 0.0f || glm::dot(offset, offset) > range * range) {
        ReturnToPool();
    }
}

template <class Family>
void BotBulletT<Family>::OnDisable() {
    if (mBody) {
        mBody->SetVelocity(glm::vec3(0.0f));
    }
    CancelInvoke("ReturnToPool");
}

template <class Family>
void BotBulletT<Family>::Push(engine::Collider& struck) {
    if (!manager || !manager->playing) {
        return;
    }
    if (engine::Rigidbody* target = struck.attachedRigidbody()) {
        target->AddForce(bulletForce * transform().forward());
    }
}

template <class Family>
void BotBulletT<Family>::Splash() {
    if (splashes) {
        splashes->Hit(transform().position(), transform().forward());
    }
}

template <class Family>
void BotBulletT<Family>::OnTriggerEnter(engine::Collider& other) {
    const BulletSpawnerT<Family>* shooter = whoFiredMeBulletSpawner.Get();
    if (!shooter) {
        return;
    }
    engine::GameObject& struck = other.gameObject();
    char value[12];
    if (struck.CompareTag("player")) {
        GameSounds::Of(runtime()).Play(Cue::Hit, struck.transform().position());
        Splash();
        Push(other);
        ReturnToPool();
        engine::PlayerPrefs::SetString(keys::kPlayerCredit, SlotText(shooter->BotID, value));
        return;
    }
    if (!struck.CompareTag("bot0")) {
        return;
    }
    const auto* victim = struck.GetComponent<BulletSpawnerT<Family>>();
    // A bot's water passes through its own shooter.
    if (!victim || victim->BotID == bulletID) {
        return;
    }
    Splash();
    Push(other);
    ReturnToPool();
    char key[12];
    engine::PlayerPrefs::SetString(SlotText(victim->BotID, key), SlotText(bulletID, value));
}

template <class Family>
void BotBulletT<Family>::Fields(engine::FieldWriter& out) const {
    out.Field("speed", speed);
    out.Field("bulletID", bulletID);
    out.Field("WhoFiredMe", WhoFiredMe);
    out.Field("sideForce", sideForce);
}

template class BotBulletT<Family0>;
template class BotBulletT<Family1>;
template class BotBulletT<Family2>;
