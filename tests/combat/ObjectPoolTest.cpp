// tests/combat/ObjectPoolTest.cpp: the pool: one named pool per template and scene, last-in first-out
// reuse, activation before placement, scene changes and orphans.
#include "combat/ObjectPool.h"

#include "engine/log.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A poolable component that notes what its activations see.
class Droplet final : public PooledObject {
public:
    // Makes the instance return itself from inside its own OnEnable, before the request that
    // activated it has finished.
    bool returnOnEnable = false;
    int enables = 0;
    int disables = 0;
    // Where the instance stood while it was being activated, which shows whether the caller had
    // already placed it.
    glm::vec3 poseAtEnable{0.0f};
    bool knewPoolAtEnable = false;

protected:
    void OnEnable() override {
        ++enables;
        poseAtEnable = transform().position();
        knewPoolAtEnable = Pool() != nullptr;
        // Comes last so that the count, pose and pool are noted before the return deactivates the
        // object.
        if (returnOnEnable) {
            ReturnToPool();
        }
    }
    void OnDisable() override { ++disables; }
};

class ObjectPoolTest : public ::testing::Test {
protected:
    // The listener is added after the scene opens, so lines logged during opening never reach
    // `log`.
    ObjectPoolTest() {
        t.Open(1, [](engine::Scene&) { return true; });
        lines = engine::Log::AddListener([this](std::string_view line) { log.emplace_back(line); });
    }
    // The listener captures `this`, and `log` is destroyed before `t`. Left in place, it would
    // write to a dead vector if the runtime logged while shutting down.
    ~ObjectPoolTest() override { engine::Log::RemoveListener(lines); }

    // Asks for the scene on each call, so after LoadSecondScene the request goes to the new scene.
    Droplet& Take() { return *PooledObject::GetPooledInstance<Droplet>(t.scene(), droplet); }
    int ObjectsNamed(const std::string& name) {
        int count = 0;
        t.scene().ForEachObject(
            [&](const engine::GameObject& object) { count += object.name == name ? 1 : 0; });
        return count;
    }
    void LoadSecondScene() {
        t.runtime.RegisterScene(2, "second", [](engine::Scene&) { return true; });
        t.runtime.LoadScene(2);
        t.Frames(1);
    }

    // The template's builder reads this each time it builds an instance, so a test must set it
    // before the Take that creates the droplet.
    bool returnOnEnable = false;
    engine::Template droplet{"Droplet", [this](engine::GameObject& root) {
                                 root.AddComponent<Droplet>().returnOnEnable = returnOnEnable;
                             }};
    // Declared after `droplet`, so the runtime and its pools are destroyed while the template they
    // refer to still exists.
    test::TestRuntime t;
    std::vector<std::string> log;
    int lines = 0;
};

TEST_F(ObjectPoolTest, TheFirstRequestMakesOnePoolNamedAfterTheTemplate) {
    Droplet& first = Take();
    EXPECT_EQ(ObjectsNamed("Droplet Pool"), 1);
    Take();
    first.ReturnToPool();
    Take();
    EXPECT_EQ(ObjectsNamed("Droplet Pool"), 1) << "later requests reuse it";
    ObjectPool* pool = t.runtime.Get<PoolRegistry>().Find(droplet);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(first.Pool(), pool);
    EXPECT_EQ(first.transform().parent(), &pool->transform()) << "instances live under the pool's object";
    // The active count went 1, 2, 1, 2: the last take used up the only idle instance, so none is
    // left.
    EXPECT_EQ(pool->activeCount(), 2);
    EXPECT_EQ(pool->inactiveCount(), 0);
}

TEST_F(ObjectPoolTest, IdleInstancesComeBackLastInFirstOutAndAnEmptyPoolGrows) {
    Droplet& a = Take();
    Droplet& b = Take();
    Droplet& c = Take();
    // Returned as a, c, b, so the takes below must give b, c, a. Neither creation order nor
    // first-in first-out would pass.
    for (Droplet* returned : {&a, &c, &b}) {
        returned->ReturnToPool();
        EXPECT_FALSE(returned->gameObject().activeSelf());
    }
    EXPECT_EQ(b.disables, 1) << "its deactivation steps ran on return";
    EXPECT_EQ(&Take(), &b);
    EXPECT_EQ(&Take(), &c);
    EXPECT_EQ(&Take(), &a);
    // The three idle instances are out again, so this request has to build a fourth.
    Droplet& d = Take();
    EXPECT_NE(&d, &a);
    EXPECT_NE(&d, &b);
    EXPECT_NE(&d, &c);
    EXPECT_EQ(t.runtime.Get<PoolRegistry>().Find(droplet)->activeCount(), 4);
}

TEST_F(ObjectPoolTest, ActivationSeesThePoseOfThePreviousUseAndTheInstanceKnowsItsPool) {
    Droplet& fresh = Take();
    EXPECT_TRUE(fresh.knewPoolAtEnable) << "a fresh instance knows its pool when it activates";
    const glm::vec3 placed(4.0f, 5.0f, 6.0f);
    fresh.transform().SetPosition(placed);
    fresh.ReturnToPool();
    Droplet& again = Take();
    // Fatal on a mismatch, because the remembered pose means something only if this is the same
    // instance.
    ASSERT_EQ(&again, &fresh);
    EXPECT_EQ(again.enables, 2);
    EXPECT_EQ(again.poseAtEnable, placed) << "the caller places it only after its activation";
}

TEST_F(ObjectPoolTest, AnInstanceReturnedWhileItActivatesStaysInThePool) {
    returnOnEnable = true;
    // Round 0 builds the instance and round 1 takes it back from the idle list; both must end with
    // that single one idle.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "fresh instance" : "reused instance");
        Droplet& taken = Take();
        EXPECT_FALSE(taken.gameObject().activeSelf());
        ObjectPool* pool = t.runtime.Get<PoolRegistry>().Find(droplet);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->inactiveCount(), 1);
        EXPECT_EQ(pool->activeCount(), 0);
    }
    // Gives a pending destruction a frame to happen. An instance that did not know its pool while
    // activating would have logged on its return.
    t.Frames(1);
    EXPECT_TRUE(log.empty()) << "nothing was orphaned";
}

TEST_F(ObjectPoolTest, ASecondReturnDoesNotHandOneInstanceOutTwice) {
    Droplet& a = Take();
    a.ReturnToPool();
    // If the second return were stored as well, the next two takes would both yield `a`.
    a.ReturnToPool();
    Droplet& first = Take();
    Droplet& second = Take();
    EXPECT_EQ(&first, &a);
    EXPECT_NE(&second, &a);
    EXPECT_TRUE(a.gameObject().activeSelf());
}

TEST_F(ObjectPoolTest, AfterASceneChangeTheNextRequestMakesAFreshPool) {
    // Held as Ref because it turns false once its object is destroyed, where a plain pointer would
    // dangle.
    engine::Ref<Droplet> old = &Take();
    engine::Ref<ObjectPool> oldPool = t.runtime.Get<PoolRegistry>().Find(droplet);
    LoadSecondScene();
    EXPECT_FALSE(old) << "instances go with their scene";
    EXPECT_FALSE(oldPool);
    EXPECT_EQ(t.runtime.Get<PoolRegistry>().Find(droplet), nullptr);
    Droplet& fresh = Take();
    EXPECT_EQ(ObjectsNamed("Droplet Pool"), 1);
    ObjectPool* pool = t.runtime.Get<PoolRegistry>().Find(droplet);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(fresh.Pool(), pool);
}

TEST_F(ObjectPoolTest, AnInstanceWhosePoolIsGoneLogsAndIsDestroyedOnReturn) {
    Droplet& orphan = Take();
    // Instances live under the pool's object, so this one is detached first; otherwise it would
    // belong to a parent that goes with the scene.
    orphan.transform().SetParent(nullptr);
    t.scene().DontDestroyOnLoad(orphan.gameObject());
    LoadSecondScene();
    engine::Ref<Droplet> kept = &orphan;
    ASSERT_TRUE(kept);
    EXPECT_EQ(orphan.Pool(), nullptr);
    orphan.ReturnToPool();
    // The destruction is checked only after a frame has passed, which gives it time to take
    // effect.
    t.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"I die!"}));
    EXPECT_FALSE(kept);
}

} // namespace
