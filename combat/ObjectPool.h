// combat/ObjectPool.h: the projectile pool. Water is fired by the hundred each second and lives for
// seconds only, so its objects are recycled, never created and destroyed per shot.
//
// One pool per template per scene, on its own scene object named after the template plus " Pool".
// A template finds or creates its pool on first use; pools are scene objects, so each scene builds its
// own. Idle instances are a stack (last in, first out); the pool grows without bound and never shrinks.
// A scene that knows its peak makes that many instances ahead (Prefill) at load, so that play never builds
// one. Made ahead, the pool and its instances stay out of play (engine/scene.h, BeginMadeAhead) and
// unwoken until first used: then each takes its place as a new one would have, so that a match plays as it
// would with a pool that grows.
//
//   Bullet* shot = PooledObject::GetPooledInstance<Bullet>(scene(), *bulletTemplate);  // active now
//   shot->ReturnToPool();                                                               // inactive again
#pragma once

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/scene_runtime.h"
#include "engine/time.h"

#include <string>
#include <unordered_map>
#include <vector>

class ObjectPool;

// The most drops of one stream in the air at once: one per period over a drop's life, and the life runs
// from the frame the drop was fired in, up to one longest frame after its due time.
constexpr int StreamPeak(float lifeSeconds, float periodSeconds) {
    return static_cast<int>((lifeSeconds + engine::Time::kMaximumDeltaTime) / periodSeconds) + 1;
}

// The base of every poolable component (the player's and the bots' water, the menu's droplets).
class PooledObject : public engine::Component {
public:
    // Instances only: the pool the instance belongs to (none once that pool's scene is gone).
    ObjectPool* Pool() const { return mPool.Get(); }
    void SetPool(ObjectPool* pool) { mPool = pool; }

    // Gives the instance back to its pool; an orphan (its pool gone with its scene) logs "I die!" and is
    // destroyed.
    void ReturnToPool();

    // An active instance of `prefab`, whose root carries a T. Its activation steps (OnEnable) have run,
    // and it still has the pose it had before: the caller places it.
    template <class T>
    static T* GetPooledInstance(engine::Scene& scene, const engine::Template& prefab);

private:
    friend class ObjectPool;
    engine::Ref<ObjectPool> mPool;
    // Idle in its pool's stack: a second return before the next hand-out must not stack it twice.
    bool mIdle = false;
};

class ObjectPool final : public engine::Component {
public:
    // Creates the pool of `prefab` in the current scene: a new object named "<template> Pool".
    static ObjectPool& GetPool(engine::Scene& scene, const engine::Template& prefab);

    // Makes `prefab`'s pool hold `count` instances, used or not, making the missing ones ahead (see the top
    // of this file). Those are not counted as created until first handed out: the counts say what play
    // has taken.
    static ObjectPool& Prefill(engine::Scene& scene, const engine::Template& prefab, int count);

    // The last idle instance, activated; else the next one made ahead, or a new one: either wakes and
    // activates now and already knows its pool then (its activation may send it straight back).
    PooledObject& GetObject();
    // Deactivates the instance (its deactivation steps run now) and keeps it for reuse; an instance that is
    // idle already stays where it is.
    void AddObject(PooledObject& instance);

    const engine::Template* prefab() const { return mPrefab; }
    int activeCount() const { return mCreated - static_cast<int>(availableObjects.size()); }
    int inactiveCount() const { return static_cast<int>(availableObjects.size()); }

    void Fields(engine::FieldWriter& out) const override;

private:
    void MakeAhead(int count);

    const engine::Template* mPrefab = nullptr;
    std::vector<engine::Ref<PooledObject>> availableObjects;
    // Made ahead and never handed out, taken in the order they were made.
    std::vector<engine::Ref<PooledObject>> mMadeAhead;
    size_t mNextMadeAhead = 0;
    int mCreated = 0;
};

// Which pool serves which template in this runtime's current scene (the template's cached pool).
class PoolRegistry final : public engine::Facility {
public:
    explicit PoolRegistry(engine::SceneRuntime&) {}
    // The live pool of `prefab`, or null when it was never made or went with its scene.
    ObjectPool* Find(const engine::Template& prefab) const;
    void Remember(const engine::Template& prefab, ObjectPool& pool) { mPools[&prefab] = &pool; }

private:
    std::unordered_map<const engine::Template*, engine::Ref<ObjectPool>> mPools;
};

template <class T>
T* PooledObject::GetPooledInstance(engine::Scene& scene, const engine::Template& prefab) {
    PoolRegistry& registry = scene.runtime().Get<PoolRegistry>();
    ObjectPool* pool = registry.Find(prefab);
    if (!pool) {
        pool = &ObjectPool::GetPool(scene, prefab);
    }
    return dynamic_cast<T*>(&pool->GetObject());
}
