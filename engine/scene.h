// engine/scene.h: the scene model: game objects, their transforms and components, templates, and the scene.
//
// Sections: Transform · Component · GameObject · Template · Scene.
//
// A GameObject has a name, a tag, a layer, an active flag, a Transform (parent, ordered children, local
// position/rotation/scale) and an ordered list of Components. Child order matters: the game addresses
// children by index. Properties read like fields (name, activeSelf(), localScale()); operations are verbs
// (SetActive, AddComponent, Instantiate).
//
// Lifecycle of a component (the frame order itself is SceneRuntime::Frame):
//   Awake, then OnEnable   when its object first becomes active in a live scene (at creation for objects
//                          created active). Objects built by a Template or a scene builder become live only
//                          when the whole tree is built, so every field is set before any Awake runs.
//   Start                  once, before the component's first FixedUpdate/Update, while enabled and active.
//   FixedUpdate / Update / LateUpdate   while enabled, its object active, and started.
//   OnDisable              when disabled, deactivated or destroyed (if OnEnable had run).
//   OnDestroy              when destroyed (if Awake had run).
// Disabling a component stops its updates only; its routines and scheduled calls go on. Deactivating its
// object stops its routines (scheduled calls go on). Destroying it stops both.
//
// Destroy(obj) takes effect at the end of the frame; DestroyImmediate(obj) at once (the memory is freed at
// the end of the frame either way, so a component may destroy its own object and return safely).
// Refs (engine/object.h) to destroyed objects read null.
#pragma once

#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/routine.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Collider;
class Component;
class GameObject;
class Scene;
class SceneRuntime;
struct Collision;

// ---------------------------------------------------------------------------------------------- Transform

class Transform {
public:
    const glm::vec3& localPosition() const { return mLocalPosition; }
    const glm::quat& localRotation() const { return mLocalRotation; }
    const glm::vec3& localScale() const { return mLocalScale; }
    void SetLocalPosition(const glm::vec3& position);
    void SetLocalRotation(const glm::quat& rotation);
    void SetLocalScale(const glm::vec3& scale);

    glm::vec3 position() const;
    glm::quat rotation() const;
    // World scale, ignoring the skew that rotated, non-uniformly scaled parents would add.
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& position);
    void SetRotation(const glm::quat& rotation);
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    // Euler angles in degrees (engine/math.h's order).
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);

    // Moves by a world-space offset.
    void Translate(const glm::vec3& worldOffset);
    // Turns about an axis given in the object's own frame.
    void Rotate(const glm::vec3& localAxis, float degrees);
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = glm::vec3(0.0f, 1.0f, 0.0f));

    glm::vec3 TransformPoint(const glm::vec3& localPoint) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& worldPoint) const;
    glm::vec3 TransformDirection(const glm::vec3& localDirection) const;
    glm::mat4 localToWorldMatrix() const;

    Transform* parent() const { return mParent; }
    // worldPositionStays keeps the world pose (the local pose is recomputed); false keeps the local pose.
    // Appends as the last child.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(mChildren.size()); }
    // Room for this many children, made at load for a folder whose children come and go in play.
    void ReserveChildren(size_t count) { mChildren.reserve(count); }
    Transform& GetChild(int index) const;
    int GetSiblingIndex() const;
    Transform* root();
    bool IsChildOf(const Transform& ancestor) const;

    GameObject& gameObject() const { return *mObject; }

    // Increases whenever this transform's world pose or scale may have changed (its own change or an
    // ancestor's). Facilities that mirror transforms (physics) compare it with the value they last saw.
    uint64_t version() const { return mVersion; }

private:
    friend class GameObject;
    friend class Scene;
    explicit Transform(GameObject& object)
        : mObject(&object) {}
    void MarkChanged();
    void UpdateWorld() const;
    // Pools and folders sit at the origin; their children then skip the parent's transform.
    bool IsWorldIdentity() const;

    GameObject* mObject;
    Transform* mParent = nullptr;
    std::vector<Transform*> mChildren;
    glm::vec3 mLocalPosition{0.0f};
    glm::quat mLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 mLocalScale{1.0f};
    uint64_t mVersion = 1;
    mutable bool mWorldDirty = true;
    mutable bool mWorldIdentity = true;
    mutable glm::vec3 mWorldPosition{0.0f};
    mutable glm::quat mWorldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 mWorldScale{1.0f};
};

// ---------------------------------------------------------------------------------------------- Component

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *mObject; }
    Transform& transform() const;
    SceneRuntime& runtime() const;
    Scene& scene() const;

    bool enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Timed routines (engine/routine.h). StartCoroutine on an inactive object logs and returns an empty
    // handle, as nothing would ever resume the routine.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    bool IsRunning(RoutineHandle handle) const;

    // Scheduled calls by name (engine/routine.h). `fn` is usually a lambda capturing `this`.
    void Invoke(std::string_view name, std::function<void()> fn, float delaySeconds);
    void InvokeRepeating(std::string_view name, std::function<void()> fn, float delaySeconds,
                         float periodSeconds);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;
    // Room for this many pending calls and running routines, made ahead (by a pool, at load) so that the
    // component's first calls in play do not allocate.
    void ReserveScheduled(size_t invokes, size_t routines);

    // The class name without namespace, as tools show it ("MoveSpinner").
    std::string_view TypeName() const;
    // Public fields for tools; see engine/reflect.h.
    virtual void Fields(FieldWriter& out) const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The empty per-frame callbacks say so, and the scene stops calling them: a pool of a few thousand drops
    // then costs the frame loops a byte each instead of three virtual calls. An override must not call them.
    virtual void FixedUpdate() { mPhases &= ~kFixedUpdatePhase; }
    virtual void Update() { mPhases &= ~kUpdatePhase; }
    virtual void LateUpdate() { mPhases &= ~kLatePhase; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }

public:
    // Contact and trigger events (engine/physics.h). Delivered after the physics step, also to disabled
    // components, as long as the object is active.
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }

    // Engine-internal: the object's layer changed (colliders refilter).
    virtual void OnLayerChanged() {}

private:
    friend class GameObject;
    friend class Scene;

    static constexpr uint8_t kFixedUpdatePhase = 1;
    static constexpr uint8_t kUpdatePhase = 2;
    static constexpr uint8_t kLatePhase = 4;
    static constexpr uint8_t kAllPhases = kFixedUpdatePhase | kUpdatePhase | kLatePhase;

    GameObject* mObject = nullptr;
    ScheduleOwner mSchedule;
    bool mEnabled = true;
    bool mAwoken = false;
    bool mEnableCalled = false; // OnEnable ran and OnDisable has not
    bool mStarted = false;
    bool mPendingStart = false;
    bool mDestroyed = false;
    uint8_t mPhases = kAllPhases; // the per-frame callbacks it may override
    size_t mSceneIndex = 0;
};

// --------------------------------------------------------------------------------------------- GameObject

class GameObject final : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    int layer() const { return mLayer; }
    void SetLayer(int layer);
    bool CompareTag(std::string_view other) const { return tag == other; }

    Transform& transform() { return mTransform; }
    const Transform& transform() const { return mTransform; }

    bool activeSelf() const { return mActiveSelf; }
    bool activeInHierarchy() const { return mActiveInHierarchy; }
    void SetActive(bool active);

    // Adds a component; in a live scene its Awake (and OnEnable) run now if the object is active.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component));
        return added;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& component : mComponents) {
            if (auto* found = dynamic_cast<T*>(component.get()); found && !component->mDestroyed) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& component : mComponents) {
            if (auto* found = dynamic_cast<T*>(component.get()); found && !component->mDestroyed) {
                out.push_back(found);
            }
        }
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return mComponents; }

    Scene& scene() const { return *mScene; }
    // Live objects take part in the frame; objects still being built by a template or scene builder do not.
    bool isLive() const { return mLive; }
    // Survives scene loads (DontDestroyOnLoad on its root).
    bool isPersistent() const;

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    GameObject(Scene& scene, std::string objectName);
    void Attach(std::unique_ptr<Component> component);

    Scene* mScene;
    Transform mTransform;
    std::vector<std::unique_ptr<Component>> mComponents;
    int mLayer = 0;
    bool mActiveSelf = true;
    bool mActiveInHierarchy = true;
    bool mLive = false;
    bool mPersistent = false;
    bool mDestroyed = false;
    bool mDestroyQueued = false;
    size_t mSceneIndex = 0;
};

template <class T>
T* Component::GetComponent() const {
    return mObject->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !mActiveInHierarchy) {
        return nullptr;
    }
    if (T* own = GetComponent<T>()) {
        return own;
    }
    for (int i = 0; i < mTransform.childCount(); ++i) {
        if (T* found = mTransform.GetChild(i).gameObject().GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

// ----------------------------------------------------------------------------------------------- Template

// A named factory that builds a fresh object tree: the "prefab". Build receives the root, already named
// after the template and tagged with its tag, and adds components, children and editor values.
class Template {
public:
    using Build = std::function<void(GameObject& root)>;
    Template(std::string name, Build build, std::string tag = "Untagged")
        : mName(std::move(name))
        , mTag(std::move(tag))
        , mBuild(std::move(build)) {}

    const std::string& name() const { return mName; }
    const std::string& tag() const { return mTag; }
    void BuildInto(GameObject& root) const { mBuild(root); }

private:
    std::string mName;
    std::string mTag;
    Build mBuild;
};

// -------------------------------------------------------------------------------------------------- Scene

class Scene {
public:
    explicit Scene(SceneRuntime& runtime);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneRuntime& runtime() const { return mRuntime; }

    // A new empty object, active, under `parent` (or at the root).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // A fresh copy of a template at a world pose, under `parent` (keeping that world pose).
    GameObject& Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);
    // A fresh copy of a template under `parent` with the template's own local pose.
    GameObject& Instantiate(const Template& source, Transform* parent = nullptr);
    // A fresh copy built inactive: nothing in it wakes (Awake, OnEnable) until it is first activated, and
    // then as a fresh active copy would.
    GameObject& InstantiateInactive(const Template& source, Transform& parent);

    // Objects made ahead of their use (a pool's instances, at load), so that play only reuses memory.
    // Objects created between BeginMadeAhead and EndMadeAhead take provisional numbers (InstanceId) and a
    // root among them does not go live with its build. PutToUse then gives the object (and, with
    // `withChildren`, its made-ahead descendants) the numbers and the places in the frame's order that new
    // objects would take at that moment, and makes it live under a live parent: from then on, whatever
    // is ordered by creation (updates, contact events, queries) sees it as created then.
    void BeginMadeAhead();
    void EndMadeAhead();
    void PutToUse(GameObject& object, bool withChildren);

    void Destroy(GameObject& object);
    void Destroy(Component& component);
    void DestroyImmediate(GameObject& object);
    void DontDestroyOnLoad(GameObject& object);

    // Queries over active objects, in creation order.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    // The objects FindGameObjectsWithTag would list, one call each, with no list to fill.
    template <class Fn>
    void ForEachWithTag(std::string_view tag, Fn&& fn) const {
        for (const auto& object : mObjects) {
            if (object && !object->mDestroyed && object->mLive && object->mActiveInHierarchy &&
                object->tag == tag) {
                fn(*object);
            }
        }
    }
    template <class T>
    T* FindObjectOfType() const {
        for (const Component* component : mComponents) {
            if (component && component->mObject->mActiveInHierarchy) {
                if (auto* found = dynamic_cast<T*>(const_cast<Component*>(component))) {
                    return found;
                }
            }
        }
        return nullptr;
    }
    // Every object, active or not (tools, the scenario driver), in creation order.
    template <class Fn>
    void ForEachObject(Fn&& fn) const {
        for (const auto& object : mObjects) {
            if (object && !object->mDestroyed) {
                fn(*object);
            }
        }
    }
    size_t ObjectCount() const { return mLiveObjectCount; }

    // Scene builders: objects created between BeginBuild and EndBuild go live together at EndBuild, so
    // that every Awake sees the finished scene.
    void BeginBuild();
    void EndBuild();
    // Tears down every object not kept alive across loads (scene change).
    void DestroyNonPersistent();
    // Shutdown: every object goes, persistent or not, with its OnDisable/OnDestroy.
    void DestroyAll();

    // Frame phases, called by SceneRuntime in its order.
    void StartPending();
    void FixedUpdateAll();
    void UpdateAll();
    void LateUpdateAll();
    void SendApplicationPause(bool paused);
    void DestroyQueued();
    void FreeDestroyed();

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    GameObject& NewObject(std::string name, Transform* parent);
    void Register(Component& component);
    void Unlist(Component& component);
    void MakeLive(GameObject& object);
    void RefreshActive(GameObject& object);
    void CollectActivityChanges(GameObject& object, bool parentActive);
    void ApplyActivation(GameObject& object, bool activated);
    void AwakeAndEnable(GameObject& object);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void QueueStart(Component& component);
    void Teardown(GameObject& object);
    void TeardownComponent(Component& component);
    void CompactLists();
    void RunPhase(uint8_t phase, void (Component::*callback)());

    // The list place of a component made ahead and not yet put to use.
    static constexpr size_t kUnlisted = SIZE_MAX;

    SceneRuntime& mRuntime;
    std::vector<std::unique_ptr<GameObject>> mObjects; // creation order; null where destroyed
    // Creation order; null where destroyed. The phases run beside it (0 where destroyed), so that the frame
    // loops skip components without a callback for the phase without touching them.
    std::vector<Component*> mComponents;
    std::vector<uint8_t> mComponentPhases;
    std::vector<Ref<Component>> mPendingStart;
    std::vector<Ref<GameObject>> mDestroyQueue;
    std::vector<Ref<Component>> mComponentDestroyQueue;
    std::vector<std::unique_ptr<GameObject>> mGraveyardObjects;
    std::vector<std::unique_ptr<Component>> mGraveyardComponents;
    std::vector<GameObject*> mScratch; // activation and teardown lists, used as a stack by nested calls
    std::vector<Object*> mPutToUseScratch;
    size_t mLiveObjectCount = 0;
    size_t mBuildStart = 0;
    int mBuildDepth = 0;
    size_t mMadeAheadStart = 0;
    int mMadeAheadDepth = 0;
    bool mListsDirty = false;
};

} // namespace engine
