// engine/scene.cpp: objects, components and their lifecycle.
#include "engine/scene.h"

#include "engine/assert.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/scene_runtime.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeindex>
#include <unordered_map>

namespace engine {

// ---------------------------------------------------------------------------------------------- Transform

void Transform::MarkChanged() {
    // There is no early out for a transform that is already dirty: the version has to rise on
    // every change, down the whole subtree, because mirrors compare version() with the value they
    // last saw.
    ++mVersion;
    mWorldDirty = true;
    for (Transform* child : mChildren) {
        child->MarkChanged();
    }
}

// Lazy half of the pair with MarkChanged. The parent's getters used here call UpdateWorld in turn,
// so one read refreshes the dirty part of the ancestor chain and caches the result in mutable
// fields.
void Transform::UpdateWorld() const {
    if (!mWorldDirty) {
        return;
    }
    // Under an identity parent the local pose already is the world pose, so the composition is
    // skipped.
    if (mParent && !mParent->IsWorldIdentity()) {
        mWorldPosition = mParent->TransformPoint(mLocalPosition);
        // Normalizing at each level keeps rounding errors from building up down a deep hierarchy.
        mWorldRotation = glm::normalize(mParent->rotation() * mLocalRotation);
        mWorldScale = mParent->lossyScale() * mLocalScale;
    } else {
        mWorldPosition = mLocalPosition;
        mWorldRotation = mLocalRotation;
        mWorldScale = mLocalScale;
    }
    // The comparison is exact. A near-identity pose, or the negated quaternion of the same
    // orientation, just takes the full path, which gives the same result at more cost.
    mWorldIdentity =
        mWorldPosition == glm::vec3(0.0f) && mWorldRotation == kIdentity && mWorldScale == glm::vec3(1.0f);
    mWorldDirty = false;
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    mLocalPosition = position;
    MarkChanged();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    mLocalRotation = glm::normalize(rotation);
    MarkChanged();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    mLocalScale = scale;
    MarkChanged();
}

glm::vec3 Transform::position() const {
    UpdateWorld();
    return mWorldPosition;
}

glm::quat Transform::rotation() const {
    UpdateWorld();
    return mWorldRotation;
}

glm::vec3 Transform::lossyScale() const {
    UpdateWorld();
    return mWorldScale;
}

// The setter stores a local value, so the world point is first taken into the parent's space. With
// an unrotated parent at (10, 0, 0) and scale 2, world (14, 0, 0) is stored as (2, 0, 0).
void Transform::SetPosition(const glm::vec3& position) {
    SetLocalPosition(mParent ? mParent->InverseTransformPoint(position) : position);
}

// World rotation is parent * local, so the local part is found by multiplying with the parent's
// inverse on the left.
void Transform::SetRotation(const glm::quat& rotation) {
    SetLocalRotation(mParent ? glm::inverse(mParent->rotation()) * rotation : rotation);
}

// Writes both fields before a single MarkChanged, so the subtree is walked once and the version
// rises by one, where SetPosition followed by SetRotation would do both twice.
void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    if (mParent) {
        mLocalPosition = mParent->InverseTransformPoint(position);
        mLocalRotation = glm::normalize(glm::inverse(mParent->rotation()) * rotation);
    } else {
        mLocalPosition = position;
        mLocalRotation = glm::normalize(rotation);
    }
    MarkChanged();
}

glm::vec3 Transform::forward() const {
    return rotation() * kForward;
}
glm::vec3 Transform::right() const {
    return rotation() * kRight;
}
glm::vec3 Transform::up() const {
    return rotation() * kUp;
}

glm::vec3 Transform::eulerAngles() const {
    return EulerAngles(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(Euler(degrees));
}

void Transform::Translate(const glm::vec3& worldOffset) {
    SetPosition(position() + worldOffset);
}

void Transform::Rotate(const glm::vec3& localAxis, float degrees) {
    // Multiplying on the right turns about the object's own axis; on the left it would turn about
    // the parent's.
    SetLocalRotation(mLocalRotation * AngleAxis(degrees, localAxis));
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    const glm::vec3 direction = worldPoint - position();
    // A target at the transform's own position gives no direction to look in, so the rotation is
    // left as it is.
    if (glm::dot(direction, direction) > 0.0f) {
        SetRotation(LookRotation(direction, worldUp));
    }
}

bool Transform::IsWorldIdentity() const {
    UpdateWorld();
    return mWorldIdentity;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& localPoint) const {
    UpdateWorld();
    if (mWorldIdentity) {
        return localPoint;
    }
    // Scale, then rotate, then translate; InverseTransformPoint undoes these in the opposite
    // order. With scale 2, no rotation and position (10, 0, 0), local (2, 0, 0) becomes (14, 0,
    // 0).
    return mWorldPosition + mWorldRotation * (mWorldScale * localPoint);
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& worldPoint) const {
    UpdateWorld();
    if (mWorldIdentity) {
        return worldPoint;
    }
    const glm::vec3 unrotated = glm::inverse(mWorldRotation) * (worldPoint - mWorldPosition);
    // A zero scale on an axis is replaced by 1 so that the division stays finite. With scale (2,
    // 0, 1), an unrotated offset of (4, 3, 5) gives (2, 3, 5).
    const glm::vec3 safeScale =
        glm::mix(mWorldScale, glm::vec3(1.0f), glm::equal(mWorldScale, glm::vec3(0.0f)));
    return unrotated / safeScale;
}

glm::vec3 Transform::TransformDirection(const glm::vec3& localDirection) const {
    return rotation() * localDirection;
}

glm::mat4 Transform::localToWorldMatrix() const {
    UpdateWorld();
    // Scaling the three rotation columns and writing the position into the fourth gives
    // translation * rotation * scale without two more matrix products. It maps points as
    // TransformPoint does.
    glm::mat4 matrix = glm::mat4_cast(mWorldRotation);
    matrix[0] *= mWorldScale.x;
    matrix[1] *= mWorldScale.y;
    matrix[2] *= mWorldScale.z;
    matrix[3] = glm::vec4(mWorldPosition, 1.0f);
    return matrix;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    ENGINE_ASSERT(parent != this && (!parent || !parent->IsChildOf(*this)),
                  "a transform cannot parent itself");
    // The world pose has to be read before the parent link changes: a dirty transform would
    // otherwise compute it from the new parent.
    const glm::vec3 worldPosition = position();
    const glm::quat worldRotation = rotation();
    const glm::vec3 worldScale = lossyScale();
    if (mParent) {
        auto& siblings = mParent->mChildren;
        // Erasing keeps the order of the remaining siblings, whose indices after this one drop by
        // one. Setting the same parent again therefore moves the transform to the end.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    mParent = parent;
    if (parent) {
        parent->mChildren.push_back(this);
    }
    if (worldPositionStays) {
        if (parent) {
            mLocalPosition = parent->InverseTransformPoint(worldPosition);
            mLocalRotation = glm::normalize(glm::inverse(parent->rotation()) * worldRotation);
            const glm::vec3 parentScale = parent->lossyScale();
            // The world scale is divided by the parent's per axis: world 3 under parent 2 gives
            // local 1.5. Where the parent's scale is 0 the divisor is 1, so the world value is
            // stored unchanged.
            mLocalScale =
                worldScale / glm::mix(parentScale, glm::vec3(1.0f), glm::equal(parentScale, glm::vec3(0.0f)));
        } else {
            mLocalPosition = worldPosition;
            mLocalRotation = worldRotation;
            mLocalScale = worldScale;
        }
    }
    MarkChanged();
    // Activity is inherited, so it is worked out again once the new link is in place. In a live
    // tree this can run Awake, OnEnable or OnDisable before SetParent returns.
    mObject->mScene->RefreshActive(*mObject);
}

Transform& Transform::GetChild(int index) const {
    ENGINE_ASSERT(index >= 0 && index < childCount(), "child index out of range");
    return *mChildren[static_cast<size_t>(index)];
}

// The index is found by a linear search through the parent's children. A root reports 0, as there
// is no sibling list for roots.
int Transform::GetSiblingIndex() const {
    if (!mParent) {
        return 0;
    }
    const auto& siblings = mParent->mChildren;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

Transform* Transform::root() {
    Transform* top = this;
    while (top->mParent) {
        top = top->mParent;
    }
    return top;
}

// The walk starts at this transform, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* node = this; node; node = node->mParent) {
        if (node == &ancestor) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------- Component

Component::~Component() = default;

Transform& Component::transform() const {
    return mObject->mTransform;
}
SceneRuntime& Component::runtime() const {
    return mObject->mScene->runtime();
}
Scene& Component::scene() const {
    return *mObject->mScene;
}

// Says nothing about whether the object is live or Start has run; StartPending and RunPhase test
// those separately.
bool Component::isActiveAndEnabled() const {
    return mEnabled && mObject->mActiveInHierarchy && !mDestroyed;
}

void Component::SetEnabled(bool enabled) {
    if (mEnabled == enabled) {
        return;
    }
    mEnabled = enabled;
    // The new flag is kept even when no callback can run now. AwakeAndEnable reads it once the
    // object goes live or is activated.
    if (mDestroyed || !mObject->mLive || !mObject->mActiveInHierarchy || !mAwoken) {
        return;
    }
    if (enabled) {
        mObject->mScene->EnableComponent(*this);
    } else {
        mObject->mScene->DisableComponent(*this);
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (mDestroyed || !mObject->mActiveInHierarchy) {
        Log::Line("Coroutine couldn't be started because the game object '", mObject->name, "' is inactive!");
        return {};
    }
    // The routine is filed under mSchedule, the owner that ApplyActivation passes to StopAll on
    // deactivation and teardown passes to CancelAll.
    return runtime().scheduler.Start(mSchedule, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    runtime().scheduler.Stop(handle);
}
void Component::StopAllCoroutines() {
    runtime().scheduler.StopAll(mSchedule);
}
bool Component::IsRunning(RoutineHandle handle) const {
    return runtime().scheduler.IsRunning(handle);
}

void Component::Invoke(std::string_view name, std::function<void()> fn, float delaySeconds) {
    // Unlike StartCoroutine, this asks only that the component is not destroyed: calls may be
    // scheduled while the object is inactive. On a destroyed component the request is dropped
    // silently.
    if (!mDestroyed) {
        runtime().scheduler.Invoke(mSchedule, name, std::move(fn), delaySeconds);
    }
}

void Component::InvokeRepeating(std::string_view name, std::function<void()> fn, float delaySeconds,
                                float periodSeconds) {
    if (!mDestroyed) {
        runtime().scheduler.InvokeRepeating(mSchedule, name, std::move(fn), delaySeconds, periodSeconds);
    }
}

void Component::CancelInvoke(std::string_view name) {
    runtime().scheduler.CancelInvoke(mSchedule, name);
}
void Component::CancelInvoke() {
    runtime().scheduler.CancelInvoke(mSchedule);
}
bool Component::IsInvoking(std::string_view name) const {
    return runtime().scheduler.IsInvoking(mSchedule, name);
}
bool Component::IsInvoking() const {
    return runtime().scheduler.IsInvoking(mSchedule);
}
void Component::ReserveScheduled(size_t invokes, size_t routines) {
    mSchedule.invokes.reserve(invokes);
    mSchedule.routines.reserve(routines);
}

std::string_view Component::TypeName() const {
    // One cache for all components, keyed by the dynamic type, so each class is demangled once.
    // The returned view points into the map; entries are not removed and rehashing does not move
    // them, so the view stays valid.
    static std::unordered_map<std::type_index, std::string> names;
    const std::type_index type(typeid(*this));
    auto found = names.find(type);
    if (found == names.end()) {
        int status = 0;
        // The demangler allocates its result with malloc, so it must go back through free, which
        // accepts the null of a failed call. On failure the raw type name is used.
        char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        std::string full = status == 0 && demangled ? demangled : type.name();
        std::free(demangled);
        // Strip namespaces, keeping any template arguments' own text.
        const size_t templateStart = full.find('<');
        // The search runs backwards from the first '<', or from the end when there is none. For
        // "game::Pool<game::Drop>" it stops at the "::" before Pool and gives "Pool<game::Drop>".
        const size_t lastScope = full.rfind("::", templateStart);
        found = names.emplace(type, lastScope == std::string::npos ? full : full.substr(lastScope + 2)).first;
    }
    return found->second;
}

void Component::Fields(FieldWriter& out) const {
    (void)out;
}

// --------------------------------------------------------------------------------------------- GameObject

GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName))
    , mScene(&scene)
    , mTransform(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    ENGINE_ASSERT(layer >= 0 && layer < 32, "layers are 0..31");
    if (mLayer == layer) {
        return;
    }
    mLayer = layer;
    // The loop iterates mComponents directly, so an OnLayerChanged override must not add
    // components to this object. Child objects keep their own layers.
    for (const auto& component : mComponents) {
        if (!component->mDestroyed) {
            component->OnLayerChanged();
        }
    }
}

void GameObject::SetActive(bool active) {
    if (mActiveSelf == active || mDestroyed) {
        return;
    }
    mActiveSelf = active;
    // Applied at once: OnEnable and OnDisable calls in the subtree have run when SetActive
    // returns, provided the object is live.
    mScene->RefreshActive(*this);
}

// The flag is read from the topmost ancestor, so a child is persistent exactly while it sits under
// a persistent root.
bool GameObject::isPersistent() const {
    const Transform* top = &mTransform;
    while (top->parent()) {
        top = top->parent();
    }
    return top->gameObject().mPersistent;
}

// Takes ownership and lists the component before waking it, so that its Awake can already find it
// through GetComponent. On an object that is not live or not active, waking is left to MakeLive or
// RefreshActive.
void GameObject::Attach(std::unique_ptr<Component> component) {
    ENGINE_ASSERT(!mDestroyed, "AddComponent on a destroyed object");
    Component& added = *component;
    added.mObject = this;
    mComponents.push_back(std::move(component));
    mScene->Register(added);
    if (mLive && mActiveInHierarchy) {
        // Set before the call so that an activation triggered from inside Awake does not run Awake
        // a second time.
        added.mAwoken = true;
        added.Awake();
        // Awake may have destroyed or disabled the component or deactivated the object, so the
        // conditions are tested again.
        if (!added.mDestroyed && added.mEnabled && mActiveInHierarchy) {
            mScene->EnableComponent(added);
        }
    }
}

// -------------------------------------------------------------------------------------------------- Scene

Scene::Scene(SceneRuntime& runtime)
    : mRuntime(runtime) {
    // These are starting capacities, not limits; they keep the lists from reallocating step by
    // step as a scene fills.
    mObjects.reserve(1024);
    mComponents.reserve(4096);
    mComponentPhases.reserve(4096);
    mPendingStart.reserve(1024);
    mDestroyQueue.reserve(256);
    mComponentDestroyQueue.reserve(64);
    mScratch.reserve(256);
    mPutToUseScratch.reserve(64);
}

Scene::~Scene() {
    DestroyAll();
}

void Scene::DestroyAll() {
    for (auto& object : mObjects) {
        // Roots are enough here, as Teardown takes the whole tree below each one.
        if (object && !object->mDestroyed && !object->mTransform.parent()) {
            Teardown(*object);
        }
    }
    FreeDestroyed();
}

GameObject& Scene::NewObject(std::string name, Transform* parent) {
    // The constructor is private and open to Scene as a friend, which std::make_unique is not,
    // hence the plain new.
    auto created = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& object = *created;
    object.mSceneIndex = mObjects.size();
    mObjects.push_back(std::move(created));
    ++mLiveObjectCount;
    if (parent) {
        // Linked directly rather than through SetParent: a new transform starts out dirty and has
        // no components to call, so copying the parent's flags is all that is needed.
        object.mTransform.mParent = parent;
        parent->mChildren.push_back(&object.mTransform);
        object.mActiveInHierarchy = parent->gameObject().mActiveInHierarchy;
        object.mLive = parent->gameObject().mLive;
    } else {
        // A child follows its parent, but a root is live at once only outside every build and
        // made-ahead section. Components added to a live, active object wake immediately; those on
        // other objects wait for MakeLive.
        object.mLive = mBuildDepth == 0 && mMadeAheadDepth == 0;
    }
    return object;
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent);
}

GameObject& Scene::Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    // The raised depth keeps the new root from going live, so components added by BuildInto do not
    // wake before the tree is finished. The root is made without the parent for the same reason:
    // under a live parent it would be live from the start.
    ++mBuildDepth;
    GameObject& root = NewObject(source.name(), nullptr);
    root.tag = source.tag();
    source.BuildInto(root);
    --mBuildDepth;
    // The pose is set while the root has no parent, so it is a world pose, and SetParent then
    // preserves it.
    root.mTransform.SetPositionAndRotation(position, rotation);
    if (parent) {
        root.mTransform.SetParent(parent, true);
    }
    // Inside an outer build, a made-ahead section or a parent that is not live, the tree stays
    // asleep. The outer tree's MakeLive, EndBuild or PutToUse wakes it later.
    if (mBuildDepth == 0 && mMadeAheadDepth == 0 && (!parent || parent->gameObject().mLive)) {
        MakeLive(root);
    }
    return root;
}

GameObject& Scene::Instantiate(const Template& source, Transform* parent) {
    ++mBuildDepth;
    GameObject& root = NewObject(source.name(), nullptr);
    root.tag = source.tag();
    source.BuildInto(root);
    --mBuildDepth;
    if (parent) {
        // Passing false keeps the local pose that the template gave the root.
        root.mTransform.SetParent(parent, false);
    }
    if (mBuildDepth == 0 && mMadeAheadDepth == 0 && (!parent || parent->gameObject().mLive)) {
        MakeLive(root);
    }
    return root;
}

GameObject& Scene::InstantiateInactive(const Template& source, Transform& parent) {
    ++mBuildDepth;
    GameObject& root = NewObject(source.name(), nullptr);
    root.tag = source.tag();
    source.BuildInto(root);
    --mBuildDepth;
    root.mActiveSelf = false;
    RefreshActive(root); // not live yet: only the flags of the tree change
    root.mTransform.SetParent(&parent, false);
    // An inactive tree wakes nothing as it goes live, so it may do so inside an outer build too; under a
    // parent that is not live yet it goes live with that parent's tree.
    if (parent.gameObject().mLive) {
        MakeLive(root);
    }
    return root;
}

void Scene::BeginMadeAhead() {
    // Sections may nest; the outermost pair alone switches the numbering and records the starting
    // count.
    if (mMadeAheadDepth++ == 0) {
        Object::NumberProvisionally(true);
        mMadeAheadStart = mObjects.size();
    }
}

void Scene::EndMadeAhead() {
    ENGINE_ASSERT(mMadeAheadDepth > 0, "EndMadeAhead without BeginMadeAhead");
    if (--mMadeAheadDepth == 0) {
        Object::NumberProvisionally(false);
        // Going live walks a whole tree in the scratch list: room for all that was made, before play.
        mScratch.reserve(mScratch.size() + (mObjects.size() - mMadeAheadStart));
    }
}

// Renumbers and relists the made-ahead objects first, then wakes the tree, so that Awake and
// anything it creates come after the final numbers and places are settled.
void Scene::PutToUse(GameObject& object, bool withChildren) {
    ENGINE_ASSERT(mMadeAheadDepth == 0, "objects are put to use in play, not while making them ahead");
    // mScratch works as a stack: each user notes the size on entry, works above it and cuts back
    // to it on leaving, so nested calls leave the outer entries alone.
    const size_t base = mScratch.size();
    mScratch.push_back(&object);
    for (size_t i = base; withChildren && i < mScratch.size(); ++i) {
        for (Transform* child : mScratch[i]->mTransform.mChildren) {
            mScratch.push_back(&child->gameObject());
        }
    }
    // In the order they were made, which is the order a build now would make them in.
    std::vector<Object*>& made = mPutToUseScratch;
    made.clear();
    for (size_t i = base; i < mScratch.size(); ++i) {
        GameObject* tree = mScratch[i];
        // Objects and components that already have a final number are passed over, so putting the
        // same object to use again does not move them.
        if (tree->HasProvisionalId()) {
            made.push_back(tree);
        }
        for (const auto& component : tree->mComponents) {
            if (component->HasProvisionalId()) {
                made.push_back(component.get());
            }
        }
    }
    mScratch.resize(base);
    std::sort(made.begin(), made.end(),
              [](const Object* a, const Object* b) { return a->InstanceId() < b->InstanceId(); });
    for (Object* next : made) {
        // This has to come before Register, which leaves a component unlisted for as long as its
        // id is provisional.
        next->TakeInstanceId();
        // The old places read null until the end of the frame, as a destroyed object's do.
        if (auto* moved = dynamic_cast<GameObject*>(next)) {
            // Ownership moves to a new slot at the end while the object keeps its address, so
            // pointers to it hold. With 900 slots in the list, an object from slot 12 goes to slot
            // 900 and slot 12 becomes null.
            std::unique_ptr<GameObject> owned = std::move(mObjects[moved->mSceneIndex]);
            moved->mSceneIndex = mObjects.size();
            mObjects.push_back(std::move(owned));
        } else {
            Register(*static_cast<Component*>(next));
        }
        // The emptied slots are closed up by the next FreeDestroyed.
        mListsDirty = true;
    }
    const Transform* parent = object.mTransform.parent();
    // Neither scratch list is in use any more at this point, so callbacks run by MakeLive may call
    // PutToUse themselves.
    if (!object.mLive && !object.mDestroyed && (!parent || parent->gameObject().mLive)) {
        MakeLive(object);
    }
}

void Scene::Register(Component& component) {
    // Made ahead, it stays off the frame's lists, which would otherwise walk it every phase; PutToUse
    // lists it.
    if (component.HasProvisionalId()) {
        component.mSceneIndex = kUnlisted;
        return;
    }
    // mComponents and mComponentPhases are parallel: the same index must mean the same component
    // in both, so they are changed together here, in Unlist and in CompactLists.
    component.mSceneIndex = mComponents.size();
    mComponents.push_back(&component);
    mComponentPhases.push_back(component.mPhases);
}

void Scene::Unlist(Component& component) {
    if (component.mSceneIndex != kUnlisted) {
        // The slot is blanked, not erased, so that loops running over the list and the stored
        // indices of other components stay correct until CompactLists. The zero phase makes
        // RunPhase skip it.
        mComponents[component.mSceneIndex] = nullptr;
        mComponentPhases[component.mSceneIndex] = 0;
    }
}

void Scene::BeginBuild() {
    // Builds nest; the outermost one notes where its objects begin, which is where EndBuild starts
    // looking.
    if (mBuildDepth++ == 0) {
        mBuildStart = mObjects.size();
    }
}

void Scene::EndBuild() {
    ENGINE_ASSERT(mBuildDepth > 0, "EndBuild without BeginBuild");
    if (--mBuildDepth != 0) {
        return;
    }
    // The depth is already 0 here, so objects created by an Awake during this loop are handled as
    // in play. Only roots are picked, as MakeLive covers their children, and made-ahead roots are
    // left for PutToUse.
    for (size_t i = mBuildStart; i < mObjects.size(); ++i) {
        GameObject* object = mObjects[i].get();
        if (object && !object->mDestroyed && !object->mLive && !object->mTransform.parent() &&
            !object->HasProvisionalId()) {
            MakeLive(*object);
        }
    }
}

// Marks the whole tree live before waking any of it, so that the first Awake already finds every
// object of the tree live.
void Scene::MakeLive(GameObject& root) {
    const size_t base = mScratch.size();
    mScratch.push_back(&root);
    // The list is also the queue of this walk, so objects come level by level: root A with
    // children B and C, and D under B, gives A, B, C, D.
    for (size_t i = base; i < mScratch.size(); ++i) {
        GameObject* object = mScratch[i];
        object->mLive = true;
        for (Transform* child : object->mTransform.mChildren) {
            mScratch.push_back(&child->gameObject());
        }
    }
    // Pre-order: a parent's components wake before its children's.
    for (size_t i = base; i < mScratch.size(); ++i) {
        GameObject* object = mScratch[i];
        // Tested per object because an earlier callback may have destroyed or deactivated it. A
        // destroyed object is kept in the graveyard until FreeDestroyed, so the pointer can still
        // be read.
        if (!object->mDestroyed && object->mActiveInHierarchy) {
            AwakeAndEnable(*object);
        }
    }
    mScratch.resize(base);
}

void Scene::AwakeAndEnable(GameObject& object) {
    // The index loop allows callbacks to add components. One that Attach has already woken and
    // enabled is passed over through its flags.
    for (size_t i = 0; i < object.mComponents.size(); ++i) {
        Component& component = *object.mComponents[i];
        if (component.mDestroyed) {
            continue;
        }
        if (!component.mAwoken) {
            component.mAwoken = true;
            component.Awake();
            // Once the object itself is gone or inactive, the remaining components must not wake.
            // If it was only deactivated, they get their turn at the next activation.
            if (object.mDestroyed || !object.mActiveInHierarchy) {
                return;
            }
        }
        if (component.mEnabled && !component.mEnableCalled && !component.mDestroyed) {
            EnableComponent(component);
            if (object.mDestroyed || !object.mActiveInHierarchy) {
                return;
            }
        }
    }
}

void Scene::EnableComponent(Component& component) {
    // Set before the callback, so that an OnEnable which disables its own component still gets the
    // matching OnDisable.
    component.mEnableCalled = true;
    component.OnEnable();
    if (!component.mStarted && !component.mDestroyed) {
        QueueStart(component);
    }
}

void Scene::DisableComponent(Component& component) {
    // Keeps the callbacks paired: callers may disable a component freely, and OnDisable runs only
    // if OnEnable had. Clearing the flag first also stops a second run from within OnDisable.
    if (!component.mEnableCalled) {
        return;
    }
    component.mEnableCalled = false;
    component.OnDisable();
}

void Scene::QueueStart(Component& component) {
    // The flag keeps a component that is switched off and on several times before StartPending
    // from being queued more than once.
    if (!component.mPendingStart) {
        component.mPendingStart = true;
        mPendingStart.emplace_back(&component);
    }
}

void Scene::RefreshActive(GameObject& object) {
    const Transform* parent = object.mTransform.parent();
    const bool parentActive = !parent || parent->gameObject().mActiveInHierarchy;
    const size_t base = mScratch.size();
    CollectActivityChanges(object, parentActive);
    // In a tree that is not live the updated flags are all that matters; MakeLive reads them when
    // it decides what to wake.
    if (!object.mLive) {
        mScratch.resize(base);
        return;
    }
    // Flags first, then callbacks, so every callback sees the final state of the whole subtree.
    for (size_t i = base; i < mScratch.size(); ++i) {
        GameObject* changed = mScratch[i];
        if (!changed->mDestroyed) {
            // The flag is read now, not remembered from the collection, since an earlier callback
            // may have switched the object again. Repeating an activation or deactivation is
            // harmless, as components already in that state are skipped.
            ApplyActivation(*changed, changed->mActiveInHierarchy);
        }
    }
    mScratch.resize(base);
}

void Scene::CollectActivityChanges(GameObject& object, bool parentActive) {
    // An object whose own flag is on is still inactive under an inactive parent. Switching it
    // there changes no effective state, so it is not collected and gets no callbacks.
    const bool active = parentActive && object.mActiveSelf;
    if (active != object.mActiveInHierarchy) {
        object.mActiveInHierarchy = active;
        mScratch.push_back(&object);
    }
    for (Transform* child : object.mTransform.mChildren) {
        CollectActivityChanges(child->gameObject(), active);
    }
}

void Scene::ApplyActivation(GameObject& object, bool activated) {
    if (activated) {
        AwakeAndEnable(object);
        return;
    }
    for (size_t i = 0; i < object.mComponents.size(); ++i) {
        Component& component = *object.mComponents[i];
        if (component.mDestroyed) {
            continue;
        }
        DisableComponent(component);
        // Called outside DisableComponent because a disabled component's routines keep running and
        // must also stop when its object is deactivated.
        mRuntime.scheduler.StopAll(component.mSchedule);
    }
}

void Scene::Destroy(GameObject& object) {
    // A repeated request is ignored. The queue holds a Ref, so an object torn down earlier by
    // another route reads null when the queue is drained.
    if (object.mDestroyed || object.mDestroyQueued) {
        return;
    }
    object.mDestroyQueued = true;
    mDestroyQueue.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
    if (!component.mDestroyed) {
        mComponentDestroyQueue.emplace_back(&component);
    }
}

void Scene::DestroyImmediate(GameObject& object) {
    Teardown(object);
}

void Scene::DontDestroyOnLoad(GameObject& object) {
    // Persistence is judged at the root, so the object is first detached, keeping its world pose;
    // the flag on a child would have no effect.
    if (object.mTransform.parent()) {
        object.mTransform.SetParent(nullptr, true);
    }
    object.mPersistent = true;
}

void Scene::Teardown(GameObject& root) {
    if (root.mDestroyed) {
        return;
    }
    const size_t base = mScratch.size();
    mScratch.push_back(&root);
    for (size_t i = base; i < mScratch.size(); ++i) {
        for (Transform* child : mScratch[i]->mTransform.mChildren) {
            mScratch.push_back(&child->gameObject());
        }
    }
    // Mark first, so nothing started from a callback below can reach the dying tree.
    for (size_t i = base; i < mScratch.size(); ++i) {
        mScratch[i]->mDestroyed = true;
    }
    // The callbacks run in whole passes: OnDisable for the entire tree, then OnDestroy. Components
    // are marked destroyed after both, so each callback can still find the others through
    // GetComponent.
    for (size_t i = base; i < mScratch.size(); ++i) {
        for (const auto& component : mScratch[i]->mComponents) {
            if (!component->mDestroyed) {
                DisableComponent(*component);
            }
        }
    }
    for (size_t i = base; i < mScratch.size(); ++i) {
        for (const auto& component : mScratch[i]->mComponents) {
            if (!component->mDestroyed && component->mAwoken) {
                component->OnDestroy();
            }
        }
    }
    for (size_t i = base; i < mScratch.size(); ++i) {
        GameObject* object = mScratch[i];
        for (const auto& component : object->mComponents) {
            if (!component->mDestroyed) {
                component->mDestroyed = true;
                mRuntime.scheduler.CancelAll(component->mSchedule);
                Unlist(*component);
                component->Kill();
            }
        }
        object->Kill();
        --mLiveObjectCount;
        // Ownership passes to the graveyard and the slot is left null. The memory stays until
        // FreeDestroyed, so a component that destroys its own object can finish its callback.
        mGraveyardObjects.push_back(std::move(mObjects[object->mSceneIndex]));
    }
    // Only the root is unlinked, as the links inside the tree die with it. It happens after the
    // callbacks, so OnDestroy can still reach the former parent.
    if (Transform* parent = root.mTransform.mParent) {
        auto& siblings = parent->mChildren;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &root.mTransform));
        root.mTransform.mParent = nullptr;
    }
    mScratch.resize(base);
    mListsDirty = true;
}

// The same sequence as Teardown for a single component whose object lives on: OnDisable,
// OnDestroy, cancel its schedule, unlist, then hand over the memory.
void Scene::TeardownComponent(Component& component) {
    if (component.mDestroyed) {
        return;
    }
    DisableComponent(component);
    if (component.mAwoken) {
        component.OnDestroy();
    }
    component.mDestroyed = true;
    mRuntime.scheduler.CancelAll(component.mSchedule);
    Unlist(component);
    component.Kill();
    auto& owned = component.mObject->mComponents;
    auto found =
        std::find_if(owned.begin(), owned.end(), [&](const auto& c) { return c.get() == &component; });
    // Moved out before the erase, which would otherwise delete the component on the spot.
    mGraveyardComponents.push_back(std::move(*found));
    owned.erase(found);
    mListsDirty = true;
}

void Scene::DestroyNonPersistent() {
    // The size is read anew each round, so objects created by teardown callbacks are considered
    // too. Teardown blanks slots without shifting them, which keeps the index valid.
    for (size_t i = 0; i < mObjects.size(); ++i) {
        GameObject* object = mObjects[i].get();
        if (object && !object->mDestroyed && !object->mTransform.parent() && !object->mPersistent) {
            Teardown(*object);
        }
    }
}

void Scene::StartPending() {
    // Components queued by a Start in this loop are appended and start in the same pass.
    for (size_t i = 0; i < mPendingStart.size(); ++i) {
        Component* component = mPendingStart[i].Get();
        if (!component) {
            continue;
        }
        component->mPendingStart = false;
        // An inactive or disabled component starts when it is next enabled (it is queued again then).
        if (component->mStarted || !component->isActiveAndEnabled() || !component->mObject->mLive) {
            continue;
        }
        // Set before the call, so that switching the component off and on inside Start does not
        // queue it again.
        component->mStarted = true;
        component->Start();
    }
    mPendingStart.clear();
}

namespace {
// Per-frame callbacks run for started, enabled components of active objects.
inline bool Updates(const Component* component) {
    return component && component->isActiveAndEnabled();
}
} // namespace

// Runs one callback over the list in creation order. The phase byte is tested first, so a
// component without that callback is skipped without being read.
void Scene::RunPhase(uint8_t phase, void (Component::*callback)()) {
    for (size_t i = 0; i < mComponents.size(); ++i) {
        if (!(mComponentPhases[i] & phase)) {
            continue;
        }
        Component* component = mComponents[i];
        // Components added during the loop are reached, but they have not started yet and so wait
        // for StartPending.
        if (Updates(component) && component->mStarted) {
            (component->*callback)();
            // The component may be gone now (destroyed by its own callback); its slot then reads 0 already.
            if (mComponents[i] == component) {
                // The empty base callbacks clear their own bit, and copying the byte back is what
                // makes the skip take effect. After the base Update, 7 (all phases) becomes 5, and
                // UpdateAll passes the component by from then on.
                mComponentPhases[i] = component->mPhases;
            }
        }
    }
}

void Scene::FixedUpdateAll() {
    RunPhase(Component::kFixedUpdatePhase, &Component::FixedUpdate);
}

void Scene::UpdateAll() {
    RunPhase(Component::kUpdatePhase, &Component::Update);
}

void Scene::LateUpdateAll() {
    RunPhase(Component::kLatePhase, &Component::LateUpdate);
}

void Scene::SendApplicationPause(bool paused) {
    for (size_t i = 0; i < mComponents.size(); ++i) {
        Component* c = mComponents[i];
        // Disabled components and those still waiting for Start are told as well; having had Awake
        // on an active object is enough.
        if (c && c->mAwoken && c->mObject->mActiveInHierarchy) {
            c->OnApplicationPause(paused);
        }
    }
}

void Scene::DestroyQueued() {
    // Destruction may queue more (an OnDestroy that destroys something else); drain until empty.
    for (size_t i = 0; i < mComponentDestroyQueue.size(); ++i) {
        // The Ref reads null if the component is already gone, for instance when it was queued
        // twice or its object was torn down first.
        if (Component* component = mComponentDestroyQueue[i].Get()) {
            TeardownComponent(*component);
        }
    }
    mComponentDestroyQueue.clear();
    for (size_t i = 0; i < mDestroyQueue.size(); ++i) {
        if (GameObject* object = mDestroyQueue[i].Get()) {
            Teardown(*object);
        }
    }
    mDestroyQueue.clear();
}

// Destroyed objects and components are really deleted here, so it must not run while one of their
// callbacks is still on the stack.
void Scene::FreeDestroyed() {
    mGraveyardComponents.clear();
    mGraveyardObjects.clear();
    if (mListsDirty) {
        CompactLists();
    }
}

void Scene::CompactLists() {
    size_t kept = 0;
    for (size_t i = 0; i < mObjects.size(); ++i) {
        if (mObjects[i]) {
            // The index is updated through the old slot, which the move on the next line empties.
            // With slots A, null, B, the last goes to slot 1 and two remain, so creation order is
            // kept. When nothing has shifted yet, the self-move leaves the pointer intact.
            mObjects[i]->mSceneIndex = kept;
            mObjects[kept++] = std::move(mObjects[i]);
        }
    }
    mObjects.resize(kept);
    kept = 0;
    for (size_t i = 0; i < mComponents.size(); ++i) {
        if (Component* component = mComponents[i]) {
            component->mSceneIndex = kept;
            // The phase byte moves with its component to keep the two lists parallel.
            mComponentPhases[kept] = mComponentPhases[i];
            mComponents[kept++] = component;
        }
    }
    mComponents.resize(kept);
    mComponentPhases.resize(kept);
    mListsDirty = false;
}

// A linear search that returns the first match in list order. Objects queued by Destroy are still
// found until the queue is drained; those in unfinished builds are not.
GameObject* Scene::Find(std::string_view name) const {
    for (const auto& object : mObjects) {
        if (object && !object->mDestroyed && object->mLive && object->mActiveInHierarchy &&
            object->name == name) {
            return object.get();
        }
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& object : mObjects) {
        if (object && !object->mDestroyed && object->mLive && object->mActiveInHierarchy &&
            object->tag == tag) {
            return object.get();
        }
    }
    return nullptr;
}

void Scene::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    // Earlier contents of the caller's vector are dropped, but its capacity is kept, so a reused
    // vector need not allocate.
    out.clear();
    ForEachWithTag(tag, [&out](GameObject& object) { out.push_back(&object); });
}

} // namespace engine
