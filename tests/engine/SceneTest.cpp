// tests/engine/SceneTest.cpp: the component lifecycle, destruction, activation and scene loading.
#include "engine/math.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using engine::Component;
using engine::GameObject;
using engine::Ref;

// Collects lifecycle calls in the order they happen, so a test can compare whole sequences.
// `Recorder` components write "id.Callback" entries to this shared log. Tests build scenes,
// advance frames, and check the log together with object references and lookups. Many tests clear
// it midway, to drop the calls made during set-up and check only what follows. The transform tests
// at the end do not use the log and compare positions instead.
std::vector<std::string> gCalls;

class Recorder : public Component {
public:
    std::string id = "?";
    void Awake() override { gCalls.push_back(id + ".Awake"); }
    void OnEnable() override { gCalls.push_back(id + ".OnEnable"); }
    void Start() override { gCalls.push_back(id + ".Start"); }
    void FixedUpdate() override { gCalls.push_back(id + ".FixedUpdate"); }
    void Update() override { gCalls.push_back(id + ".Update"); }
    void LateUpdate() override { gCalls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { gCalls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(id + ".OnDestroy"); }
    void OnApplicationPause(bool paused) override { gCalls.push_back(id + (paused ? ".Pause" : ".Resume")); }
};

// The id is set only after `AddComponent` returns. While a scene is being built, that is early
// enough for Awake to log it. On an object that is already live, the component wakes inside
// `AddComponent`, so its first entries carry the default "?".
Recorder& AddRecorder(GameObject& object, std::string id) {
    auto& recorder = object.AddComponent<Recorder>();
    recorder.id = std::move(id);
    return recorder;
}

class SceneTest : public ::testing::Test {
protected:
    // The log is a global and outlives each test, so entries from an earlier test would otherwise
    // show up in the next one's comparison.
    void SetUp() override { gCalls.clear(); }
    test::TestRuntime t;
};

TEST_F(SceneTest, FrameRunsPhasesInOrder) {
    t.Open(0, [](engine::Scene& scene) {
        AddRecorder(scene.CreateObject("a"), "a");
        return true;
    });
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Awake", "a.OnEnable"})) << "scene load wakes at once";
    gCalls.clear();
    // A 1/60 s frame owes no fixed step yet; the second frame owes one (0.0333 s ≥ 0.02 s).
    t.Frames(2);
    // Start waits for the first frame and runs once, ahead of the first Update. In the second
    // frame the owed fixed step comes before Update.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate", "a.FixedUpdate",
                                                "a.Update", "a.LateUpdate"}));
}

TEST_F(SceneTest, BuiltTreesWakeOnlyWhenCompleteWithFieldsSet) {
    int seenValue = -1;
    struct Probe : Component {
        int value = 0;
        int* seen = nullptr;
        // If this ran inside `AddComponent`, `seen` would still be null and `value` still 0.
        // Reading 42 outside therefore proves that the builder had finished first.
        void Awake() override { *seen = value; }
    };
    const engine::Template probeTemplate("Probe", [&](GameObject& root) {
        auto& probe = root.AddComponent<Probe>();
        probe.seen = &seenValue;
        probe.value = 42; // an editor value set after AddComponent
        root.scene().CreateObject("child", &root.transform());
    });
    t.Open(0, [](engine::Scene&) { return true; });
    // The scene is already running, so the new tree wakes before `Instantiate` returns. That is
    // why the checks need no frame in between.
    GameObject& made = t.scene().Instantiate(probeTemplate, glm::vec3(1, 2, 3), engine::kIdentity);
    EXPECT_EQ(seenValue, 42);
    EXPECT_EQ(made.name, "Probe");
    EXPECT_EQ(made.transform().position(), glm::vec3(1, 2, 3));
    ASSERT_EQ(made.transform().childCount(), 1);
    EXPECT_EQ(made.transform().GetChild(0).gameObject().name, "child");
}

TEST_F(SceneTest, DestroyWaitsForEndOfFrameImmediateDoesNot) {
    t.Open(0, [](engine::Scene&) { return true; });
    GameObject& later = t.scene().CreateObject("later");
    GameObject& now = t.scene().CreateObject("now");
    AddRecorder(later, "later");
    AddRecorder(now, "now");
    const Ref<GameObject> laterRef(later);
    const Ref<GameObject> nowRef(now);

    struct Destroyer : Component {
        Ref<GameObject> victim;
        bool seenAliveAfterDestroy = false;
        void Update() override {
            if (victim) {
                scene().Destroy(*victim);
                // Read straight after the `Destroy` call, within the same Update, to show that the
                // reference still holds until the frame ends.
                seenAliveAfterDestroy = static_cast<bool>(victim);
                // Clearing the reference keeps later updates from asking for the same destruction
                // again.
                victim = nullptr;
            }
        }
    };
    auto& destroyer = t.scene().CreateObject("destroyer").AddComponent<Destroyer>();
    destroyer.victim = laterRef;
    t.scene().DestroyImmediate(now);
    // No frame has run since `DestroyImmediate`, so the reference and the lookup by name must both
    // have been emptied by the call itself.
    EXPECT_FALSE(nowRef);
    EXPECT_EQ(t.scene().Find("now"), nullptr);
    gCalls.clear();
    t.Frames(1);
    EXPECT_TRUE(destroyer.seenAliveAfterDestroy) << "Destroy is deferred";
    EXPECT_FALSE(laterRef);
    // "later" still takes part in this frame's updates, so finding its OnDestroy as the last entry
    // shows that destruction follows them.
    EXPECT_EQ(gCalls.back(), "later.OnDestroy");
}

TEST_F(SceneTest, DestroyingAParentDestroysItsChildren) {
    t.Open(0, [](engine::Scene&) { return true; });
    GameObject& parent = t.scene().CreateObject("parent");
    GameObject& child = t.scene().CreateObject("child", &parent.transform());
    AddRecorder(child, "child");
    const Ref<GameObject> childRef(child);
    t.scene().Destroy(parent);
    t.Frames(1);
    EXPECT_FALSE(childRef);
    // Only the child carries a recorder, so this entry shows that the parent's destruction reached
    // it. The test searches the log because other calls surround the entry.
    EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "child.OnDestroy"), gCalls.end());
}

// The first instance to wake claims the static pointer, and a later one destroys its own object.
// OnDestroy compares with `this` so that the end of a duplicate cannot clear the pointer held by
// the first instance.
struct Singleton : Component {
    static inline Singleton* instance = nullptr;
    void Awake() override {
        if (instance) {
            scene().DestroyImmediate(gameObject());
            // The object has just been destroyed from within its own callback, so the method must
            // leave without touching any member.
            return;
        }
        instance = this;
    }
    void OnDestroy() override {
        if (instance == this) {
            instance = nullptr;
        }
    }
};

TEST_F(SceneTest, SelfDestroyInAwakeIsSafe) {
    t.Open(0, [](engine::Scene&) { return true; });
    GameObject& first = t.scene().CreateObject("first");
    first.AddComponent<Singleton>();
    GameObject& second = t.scene().CreateObject("second");
    const Ref<GameObject> secondRef(second);
    // Awake runs inside this call and destroys the object, so the returned reference is not kept.
    // `secondRef` was taken beforehand to observe the result.
    second.AddComponent<Singleton>();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(Singleton::instance, first.GetComponent<Singleton>());
    // Running frames afterwards checks that the frame loops cope with an object that vanished
    // while its component was being added.
    t.Frames(2);
    // The static pointer would outlive this test's runtime. Destroying the first object makes its
    // OnDestroy reset the pointer.
    t.scene().DestroyImmediate(first);
    EXPECT_EQ(Singleton::instance, nullptr);
}

// Three levels of stopping are compared: disabling the component stops only Update, deactivating
// the object stops its routines as well, and calls made with `InvokeRepeating` go on through both.
TEST_F(SceneTest, DisablingStopsUpdatesButNotRoutinesDeactivatingStopsRoutines) {
    struct Counter : Component {
        int updates = 0;
        int ticks = 0;
        int invokes = 0;
        void Update() override { ++updates; }
        engine::Routine Tick() {
            for (;;) {
                ++ticks;
                co_await engine::NextFrame();
            }
        }
    };
    t.Open(0, [](engine::Scene&) { return true; });
    GameObject& object = t.scene().CreateObject("counter");
    auto& counter = object.AddComponent<Counter>();
    counter.StartCoroutine(counter.Tick());
    counter.InvokeRepeating(
        "Count", [&counter] { ++counter.invokes; }, 0.1f, 0.1f);
    t.Frames(6);
    counter.SetEnabled(false);
    // The snapshots are taken after disabling, so the next six frames must add nothing to
    // `updates` and exactly one tick per frame to `ticks`.
    const int updates = counter.updates;
    const int ticks = counter.ticks;
    t.Frames(6);
    EXPECT_EQ(counter.updates, updates) << "a disabled component gets no Update";
    EXPECT_EQ(counter.ticks, ticks + 6) << "its routines go on";
    object.SetActive(false);
    const int ticksWhenHidden = counter.ticks;
    const int invokesWhenHidden = counter.invokes;
    // Half a second spans several periods of 0.1 s, so the repeating call is certain to fall due
    // while the object is inactive.
    t.RunFor(0.5f);
    EXPECT_EQ(counter.ticks, ticksWhenHidden) << "deactivation stops routines";
    EXPECT_GT(counter.invokes, invokesWhenHidden) << "scheduled calls outlive deactivation";
    object.SetActive(true);
    // The object and the component have separate flags, and both must be on before Update returns.
    // Nothing was counted since the first snapshot, so three frames give `updates + 3`.
    counter.SetEnabled(true);
    t.Frames(3);
    EXPECT_EQ(counter.ticks, ticksWhenHidden) << "a stopped routine does not come back with the object";
    EXPECT_EQ(counter.updates, updates + 3);
}

TEST_F(SceneTest, ActivationRunsEnableDisableDownTheHierarchy) {
    t.Open(0, [](engine::Scene& scene) {
        GameObject& parent = scene.CreateObject("parent");
        AddRecorder(parent, "p");
        AddRecorder(scene.CreateObject("child", &parent.transform()), "c");
        GameObject& hidden = scene.CreateObject("hidden", &parent.transform());
        // Deactivated before the recorder is added, so "h" does not wake along with the rest when
        // the scene opens.
        hidden.SetActive(false);
        AddRecorder(hidden, "h");
        return true;
    });
    GameObject& parent = *t.scene().Find("parent");
    GameObject& child = *t.scene().Find("child");
    // Reached by child index because `Find` does not see inactive objects. It was created after
    // "child", so its index is 1.
    GameObject& hidden = parent.transform().GetChild(1).gameObject();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}))
        << "an inactive object wakes only when activated";
    gCalls.clear();
    parent.SetActive(false);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
    EXPECT_FALSE(child.activeInHierarchy());
    // The child's own flag is untouched by the parent. Only the combined state read by
    // `activeInHierarchy` turns false, which is how the child comes back once the parent does.
    EXPECT_TRUE(child.activeSelf());
    gCalls.clear();
    hidden.SetActive(true);
    EXPECT_TRUE(gCalls.empty()) << "its parent is still inactive";
    parent.SetActive(true);
    // The child woke earlier and only gets OnEnable again. The hidden object has never been active
    // in the hierarchy, so its Awake comes now, just before its first OnEnable.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.OnEnable", "c.OnEnable", "h.Awake", "h.OnEnable"}));
    EXPECT_EQ(t.scene().Find("hidden"), &hidden);
}

TEST_F(SceneTest, FindSeesOnlyActiveObjectsInCreationOrder) {
    t.Open(0, [](engine::Scene&) { return true; });
    GameObject& a = t.scene().CreateObject("bot");
    GameObject& b = t.scene().CreateObject("bot");
    a.tag = b.tag = "bot0";
    std::vector<GameObject*> found;
    t.scene().FindGameObjectsWithTag("bot0", found);
    EXPECT_EQ(found, (std::vector<GameObject*>{&a, &b}));
    // With the older of the two objects inactive, both single-result lookups must pass over it and
    // return the next one in creation order.
    a.SetActive(false);
    EXPECT_EQ(t.scene().FindWithTag("bot0"), &b);
    EXPECT_EQ(t.scene().Find("bot"), &b);
}

TEST_F(SceneTest, SceneLoadReplacesObjectsButKeepsPersistentOnes) {
    t.runtime.RegisterScene(1, "one", [](engine::Scene& scene) {
        AddRecorder(scene.CreateObject("arena"), "arena");
        return true;
    });
    t.Open(0, [](engine::Scene& scene) {
        AddRecorder(scene.CreateObject("menu"), "menu");
        return true;
    });
    GameObject& keeper = t.scene().CreateObject("keeper");
    GameObject& keptChild = t.scene().CreateObject("keptChild", &keeper.transform());
    // Only the parent is marked, yet the checks below expect the child to survive too: persistence
    // covers the whole subtree.
    t.scene().DontDestroyOnLoad(keeper);
    const Ref<GameObject> menu(t.scene().Find("menu"));
    t.runtime.LoadScene(1);
    EXPECT_TRUE(menu) << "the load waits for the next frame";
    gCalls.clear();
    t.Frames(1);
    EXPECT_FALSE(menu);
    EXPECT_EQ(t.runtime.activeSceneIndex(), 1);
    // Comparing addresses shows that the very same objects were carried over, not rebuilt copies.
    EXPECT_EQ(t.scene().Find("keeper"), &keeper);
    EXPECT_EQ(t.scene().Find("keptChild"), &keptChild);
    // An assertion that ends the test, because the next check forms `begin() + 5`, which would be
    // out of range on a shorter log.
    ASSERT_GE(gCalls.size(), 5u);
    // The old scene is torn down completely before the new one wakes, and the new one gets Start
    // within the same frame. Only five entries are compared, as the arena's updates follow them.
    EXPECT_EQ(std::vector<std::string>(gCalls.begin(), gCalls.begin() + 5),
              (std::vector<std::string>{"menu.OnDisable", "menu.OnDestroy", "arena.Awake", "arena.OnEnable",
                                        "arena.Start"}));
}

TEST_F(SceneTest, FailedSceneBuildFallsBackWithoutWakingAnything) {
    t.runtime.RegisterScene(5, "broken", [](engine::Scene& scene) {
        AddRecorder(scene.CreateObject("half"), "half");
        // Returning false reports a failed build. By then "half" already exists with its
        // component, so the runtime has to discard a partly built scene.
        return false;
    });
    t.Open(0, [](engine::Scene& scene) {
        scene.CreateObject("menu");
        return true;
    });
    t.runtime.LoadScene(5);
    t.Frames(1);
    EXPECT_EQ(t.runtime.activeSceneIndex(), 0);
    EXPECT_NE(t.scene().Find("menu"), nullptr);
    EXPECT_EQ(t.scene().Find("half"), nullptr);
    // The menu has no recorder, so any entry could only come from the broken scene. Components
    // that never woke get no OnDestroy either.
    EXPECT_TRUE(gCalls.empty()) << "no component of the broken scene ran";
}

TEST_F(SceneTest, ApplicationPauseReachesActiveComponents) {
    t.Open(0, [](engine::Scene& scene) {
        AddRecorder(scene.CreateObject("a"), "a");
        GameObject& hidden = scene.CreateObject("h");
        hidden.SetActive(false);
        AddRecorder(hidden, "h");
        return true;
    });
    gCalls.clear();
    t.runtime.SetApplicationPaused(true);
    // Repeating the current state must not notify again: three calls give just one Pause and one
    // Resume. The inactive "h" hears of neither.
    t.runtime.SetApplicationPaused(true);
    t.runtime.SetApplicationPaused(false);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Pause", "a.Resume"}));
}

// Components without per-frame callbacks drop out of the frame loops; the scene must still call the others
// after slots are freed and compacted, and call components added later.
TEST_F(SceneTest, FrameLoopsSkipOnlyComponentsWithoutTheCallback) {
    struct Silent : Component {};
    struct Ticker : Component {
        std::string id;
        void Update() override { gCalls.push_back(id + ".Update"); }
    };
    struct Late : Component {
        void LateUpdate() override { gCalls.push_back("late.LateUpdate"); }
    };
    Ref<GameObject> silent;
    t.Open(0, [&](engine::Scene& scene) {
        silent = Ref<GameObject>(&scene.CreateObject("silent"));
        // Both silent components are created ahead of the ticker, so destroying them later frees
        // slots in front of one that must go on being called.
        silent->AddComponent<Silent>();
        silent->AddComponent<Silent>();
        scene.CreateObject("ticker").AddComponent<Ticker>().id = "first";
        return true;
    });
    t.Frames(2);
    t.scene().Destroy(*silent);
    t.Frames(1); // the destroyed slots are compacted away here
    gCalls.clear();
    // These objects join after the compaction. `Ticker` has no Awake that would read `id`, so
    // setting it after `AddComponent` is early enough for the first Update.
    t.scene().CreateObject("second").AddComponent<Ticker>().id = "second";
    t.scene().CreateObject("late").AddComponent<Late>();
    t.Frames(2);
    // Each frame finishes every Update before any LateUpdate, and the newcomer is called after the
    // ticker that was there first.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"first.Update", "second.Update", "late.LateUpdate",
                                                "first.Update", "second.Update", "late.LateUpdate"}));
}

// A pool makes its instances at load and puts them to use in play: until then nothing in them wakes, updates
// or is found, and from then on they are numbered and ordered as objects created at that moment.
TEST_F(SceneTest, MadeAheadObjectsTakeThePlaceOfObjectsCreatedWhenPutToUse) {
    const engine::Template drop("Drop", [](GameObject& root) { AddRecorder(root, "drop"); });
    GameObject* holder = nullptr;
    GameObject* made = nullptr;
    t.Open(0, [&](engine::Scene& scene) {
        // Objects created between this call and `EndMadeAhead` stay dormant, even the active
        // holder. "early" is created after the bracket closes and wakes with the scene as usual.
        scene.BeginMadeAhead();
        holder = &scene.CreateObject("holder");
        AddRecorder(*holder, "holder");
        made = &scene.InstantiateInactive(drop, holder->transform());
        scene.EndMadeAhead();
        AddRecorder(scene.CreateObject("early"), "early");
        return true;
    });
    t.Frames(1);
    // A whole frame has passed, and neither "holder" nor "drop" appears in the log, although both
    // carry recorders.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"early.Awake", "early.OnEnable", "early.Start",
                                                "early.Update", "early.LateUpdate"}));
    EXPECT_FALSE(holder->isLive());
    EXPECT_EQ(t.scene().Find("holder"), nullptr);
    EXPECT_TRUE(made->HasProvisionalId());

    // Created after the holder but before the holder is put to use. The checks on ids and update
    // order below rely on this object coming first.
    GameObject& later = t.scene().CreateObject("later");
    AddRecorder(later, "later");
    gCalls.clear();
    t.scene().PutToUse(*holder, false);
    EXPECT_TRUE(made->HasProvisionalId()) << "a child is put to use on its own";
    t.scene().PutToUse(*made, true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"holder.Awake", "holder.OnEnable"}))
        << "the drop is inactive";
    // Putting the drop to use left it inactive, so it is this activation that lets it join the
    // updates checked below.
    made->SetActive(true);
    EXPECT_EQ(t.scene().Find("holder"), holder);
    // Listed in the expected order of numbering: the object created in play, then the holder and
    // its component, then the drop and its component.
    const std::vector<uint64_t> ids = {later.GetComponent<Recorder>()->InstanceId(), holder->InstanceId(),
                                       holder->GetComponent<Recorder>()->InstanceId(), made->InstanceId(),
                                       made->GetComponent<Recorder>()->InstanceId()};
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()))
        << "numbered after `later`, in the order they were made";
    EXPECT_FALSE(made->HasProvisionalId());

    gCalls.clear();
    t.Frames(2); // the second frame runs on the lists compacted at the end of the first
    std::vector<std::string> updates;
    // The leading dot matters: ".FixedUpdate" and ".LateUpdate" also end in "Update" but not in
    // ".Update", so they are left out.
    std::copy_if(gCalls.begin(), gCalls.end(), std::back_inserter(updates),
                 [](const std::string& call) { return call.ends_with(".Update"); });
    // The holder was made before "early" and "later" but updates after both, because its place
    // dates from when it was put to use.
    EXPECT_EQ(updates,
              (std::vector<std::string>{"early.Update", "later.Update", "holder.Update", "drop.Update",
                                        "early.Update", "later.Update", "holder.Update", "drop.Update"}));
}

// A parent at the origin is skipped when its children's poses are worked out; once it moves, they follow.
TEST(TransformTest, ChildOfAParentAtTheOriginFollowsWhenTheParentMoves) {
    test::TestRuntime t;
    t.Open(0, [](engine::Scene&) { return true; });
    GameObject& parent = t.scene().CreateObject("pool");
    GameObject& child = t.scene().CreateObject("drop", &parent.transform());
    child.transform().SetPosition({1, 2, 3});
    // The parent has no offset or rotation yet, so local and world positions are equal.
    EXPECT_EQ(child.transform().localPosition(), glm::vec3(1, 2, 3));
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(engine::Euler(0, 90, 0));
    // A 90° yaw turns +z into +x and +x into -z, so (1, 2, 3) becomes (3, 2, -1). Adding the
    // parent's (10, 0, 0) gives (13, 2, -1).
    EXPECT_NEAR(glm::distance(child.transform().position(), glm::vec3(13, 2, -1)), 0.0f, 1e-4f);
    child.transform().SetPosition({10, 5, 0});
    // Now the other way round, from world to local: taking away the parent's position leaves (0,
    // 5, 0), which lies on the yaw axis and so is unchanged by the rotation.
    EXPECT_NEAR(glm::distance(child.transform().localPosition(), glm::vec3(0, 5, 0)), 0.0f, 1e-4f);
    parent.transform().SetPosition({0, 0, 0});
    parent.transform().SetRotation(engine::kIdentity);
    // The parent is back at the origin, so the child must return to its local position and not
    // keep the pose worked out while the parent was away.
    EXPECT_NEAR(glm::distance(child.transform().position(), glm::vec3(0, 5, 0)), 0.0f, 1e-4f);
}

TEST(TransformTest, ChildFollowsParentAndKeepsPoseWhenReparented) {
    test::TestRuntime t;
    t.Open(0, [](engine::Scene&) { return true; });
    GameObject& parent = t.scene().CreateObject("parent");
    GameObject& child = t.scene().CreateObject("child", &parent.transform());
    child.transform().SetLocalPosition({0, 0, 2});
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(engine::Euler(0, 90, 0));
    parent.transform().SetLocalScale({2, 2, 2});
    // The local offset of 2 along +z is scaled to 4, turned to point along +x and added to the
    // parent's x of 10, which gives 14.
    const glm::vec3 world = child.transform().position();
    EXPECT_NEAR(world.x, 14.0f, 1e-4f); // forward +z turned by 90° yaw points along +x, scaled by 2
    EXPECT_NEAR(world.z, 0.0f, 1e-4f);
    const uint64_t before = child.transform().version();
    parent.transform().Translate({0, 1, 0});
    EXPECT_GT(child.transform().version(), before) << "a parent's move changes the child's world pose";
    // The second argument asks to keep the world pose. Without a parent, local and world values
    // are the same, so the child has to take over the parent's scale: 1 × 2 = 2.
    child.transform().SetParent(nullptr, true);
    EXPECT_NEAR(glm::distance(child.transform().position(), world + glm::vec3(0, 1, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(child.transform().localScale().x, 2.0f, 1e-4f);
}

} // namespace
