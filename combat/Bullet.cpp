// combat/Bullet.cpp: one drop of the player's water.
#include "combat/Bullet.h"

#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "combat/BulletSpawner.h"
#include "combat/Shoot.h"
#include "combat/WaterSplashes.h"
#include "services/GameSounds.h"

#include <charconv>
#include <string_view>

namespace {
// The credit value that names the player as a bot's last hitter.
constexpr std::string_view kHitByPlayer = "player";
} // namespace

template <class Family>
void BulletT<Family>::Awake() {
    player = scene().FindWithTag("player");
    playerShoot = player ? player->GetComponent<ShootT<Family>>() : nullptr;
    manager = MatchStateT<Family>::FindByName(scene());
    body = GetComponent<engine::Rigidbody>();
    splashes = WaterSplashes::In(scene());
}

template <class Family>
void BulletT<Family>::OnEnable() {
    Invoke(
        "ReturnToPool", [this] { ReturnToPool(); }, kLifeSeconds);
    if (playerShoot) {
        sideForce = playerShoot->sideForceForBullet;
        bulletForce = playerShoot->BulletForcePlayer;
    }
    if (manager && manager->restartGameBool) {
        // Back at once, and without a drift force that would linger into its next flight.
        ReturnToPool();
        return;
    }
    firstPos = transform().position();
    WhoFiredMe = player;
    whoFiredMeName = "player";
    sideForcex = runtime().random.Range(-sideForce, sideForce);
    if (body) {
        // The gun turns the drop only after this, so the axis is the one of its previous flight.
        body->AddForce(sideForcex * transform().right());
    }
}

template <class Family>
void BulletT<Family>::Update() {
    // One pose read and one write: every world query of a pooled drop goes through its pool's transform.
    engine::Transform& self = transform();
    const glm::vec3 position = self.position() + self.forward() * (speed * runtime().time.deltaTime());
    self.SetPosition(position);
    if (!player || !playerShoot) {
        return;
    }
    // Measured from where the shooter is now, and longer the bigger it has grown.
    const engine::Transform& shooter = player->transform();
    const float growth = manager ? manager->SizeIncreaseRate * shooter.localScale().x : 0.0f;
    const float range = playerShoot->BulletDestroyDistanceWithBoost + growth;
    const glm::vec3 offset = position - shooter.position();
    if (range < 0.0f || glm::dot(offset, offset) > range * range) {
        ReturnToPool();
    }
}

template <class Family>
void BulletT<Family>::OnDisable() {
    if (body) {
        body->SetVelocity(glm::vec3(0.0f));
    }
    CancelInvoke("ReturnToPool");
}

template <class Family>
void BulletT<Family>::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& struck = other.gameObject();
    if (!struck.CompareTag("bot0")) {
        return;
    }
    forceToApply = bulletForce;
    GameSounds::Of(runtime()).Play(Cue::Hit, struck.transform().position());
    if (splashes) {
        splashes->Hit(transform().position(), transform().forward());
    }
    if (manager && manager->playing) {
        if (engine::Rigidbody* target = other.attachedRigidbody()) {
            target->AddForce(forceToApply * transform().forward());
        }
    }
    ReturnToPool();
    if (const auto* victim = struck.GetComponent<BulletSpawnerT<Family>>()) {
        char key[12];
        const auto end = std::to_chars(key, key + sizeof(key), victim->BotID).ptr;
        engine::PlayerPrefs::SetString(std::string_view(key, static_cast<size_t>(end - key)), kHitByPlayer);
    }
}

template <class Family>
void BulletT<Family>::Fields(engine::FieldWriter& out) const {
    out.Field("speed", speed);
    out.Field("forceToApply", forceToApply);
    out.Field("sideForce", sideForce);
    out.Field("whoFiredMeName", whoFiredMeName);
    out.Field("bulletID", bulletID);
}

template class BulletT<Family0>;
template class BulletT<Family1>;
template class BulletT<Family2>;
