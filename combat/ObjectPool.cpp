// combat/ObjectPool.cpp: handing out and taking back pooled instances.
#include "combat/ObjectPool.h"

#include "engine/assert.h"
#include "engine/log.h"

void PooledObject::ReturnToPool() {
    if (ObjectPool* pool = Pool()) {
        pool->AddObject(*this);
        return;
    }
    engine::Log::Write("I die!");
    scene().Destroy(gameObject());
}

ObjectPool& ObjectPool::GetPool(engine::Scene& scene, const engine::Template& prefab) {
    engine::GameObject& holder = scene.CreateObject(prefab.name() + " Pool");
    ObjectPool& pool = holder.AddComponent<ObjectPool>();
    pool.mPrefab = &prefab;
    scene.runtime().Get<PoolRegistry>().Remember(prefab, pool);
    return pool;
}

ObjectPool& ObjectPool::Prefill(engine::Scene& scene, const engine::Template& prefab, int count) {
    scene.BeginMadeAhead();
    ObjectPool* pool = scene.runtime().Get<PoolRegistry>().Find(prefab);
    if (!pool) {
        pool = &GetPool(scene, prefab);
    }
    pool->MakeAhead(count);
    scene.EndMadeAhead();
    return *pool;
}

void ObjectPool::MakeAhead(int count) {
    const int unused = static_cast<int>(mMadeAhead.size() - mNextMadeAhead);
    const int missing = count - mCreated - unused;
    if (missing <= 0) {
        return;
    }
    // Every instance can be idle at once: the stack never grows in play.
    availableObjects.reserve(static_cast<size_t>(count));
    mMadeAhead.reserve(mMadeAhead.size() + static_cast<size_t>(missing));
    for (int i = 0; i < missing; ++i) {
        engine::GameObject& made = scene().InstantiateInactive(*mPrefab, transform());
        auto* instance = made.GetComponent<PooledObject>();
        ENGINE_ASSERT(instance, "a pooled template's root must carry a PooledObject");
        instance->SetPool(this);
        // A pooled instance schedules its own return (its life timer): room for that call now.
        instance->ReserveScheduled(1, 0);
        mMadeAhead.emplace_back(instance);
    }
}

PooledObject& ObjectPool::GetObject() {
    engine::Scene& scene = this->scene();
    if (gameObject().HasProvisionalId()) {
        scene.PutToUse(gameObject(), false); // made ahead: it comes into play with its first use
    }
    while (!availableObjects.empty()) {
        engine::Ref<PooledObject> last = std::move(availableObjects.back());
        availableObjects.pop_back();
        if (last) { // an instance destroyed while idle is simply forgotten
            last->mIdle = false;
            last->gameObject().SetActive(true);
            return *last;
        }
        --mCreated;
    }
    while (mNextMadeAhead < mMadeAhead.size()) {
        PooledObject* ahead = mMadeAhead[mNextMadeAhead++].Get();
        if (ahead) {
            scene.PutToUse(ahead->gameObject(), true);
            ++mCreated;
            ahead->gameObject().SetActive(true);
            return *ahead;
        }
    }
    ENGINE_ASSERT(mPrefab, "an ObjectPool needs its template");
    // Built as one unit so that the instance knows its pool before it wakes: an activation that returns
    // it at once (a replay being set up) then comes back here instead of being destroyed as an orphan.
    scene.BeginBuild();
    engine::GameObject& created = scene.Instantiate(*mPrefab);
    auto* instance = created.GetComponent<PooledObject>();
    ENGINE_ASSERT(instance, "a pooled template's root must carry a PooledObject");
    instance->SetPool(this);
    ++mCreated;
    scene.EndBuild();
    // Inside a scene builder's own build the instance goes live with the rest of the scene, which only
    // takes roots: it stays at the root then.
    if (created.isLive()) {
        created.transform().SetParent(&transform(), false);
    }
    return *instance;
}

void ObjectPool::AddObject(PooledObject& instance) {
    if (instance.mIdle) {
        return;
    }
    instance.mIdle = true;
    instance.gameObject().SetActive(false);
    availableObjects.emplace_back(&instance);
}

void ObjectPool::Fields(engine::FieldWriter& out) const {
    out.Field("active", activeCount());
    out.Field("inactive", inactiveCount());
}

ObjectPool* PoolRegistry::Find(const engine::Template& prefab) const {
    const auto found = mPools.find(&prefab);
    return found == mPools.end() ? nullptr : found->second.Get();
}
