// engine/object.h: the base of everything in a scene, and Ref, a handle that turns null when its object dies.
//
// Game code keeps references to objects that other code may destroy at any time (a bot knocked out, a
// pickup taken, a name panel removed). A raw pointer would dangle; a Ref<T> reads as null once the object
// is destroyed, so "does it still exist?" is a plain `if (ref)`.
//
//   Ref<GameObject> target = bot;     // keep
//   if (target) target->SetActive(false);
//
// A Ref costs one pointer to a small shared anchor; copying it bumps a non-atomic count (the engine runs
// on one thread). Refs are not thread-safe.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace engine {

class Object;
class Scene;

namespace detail {
// Shared by an object and every Ref to it; outlives the object while Refs remain.
struct Anchor {
    Object* object = nullptr;
    uint32_t refs = 0; // Refs plus one for the living object itself
};
void ReleaseAnchor(Anchor* anchor);
} // namespace detail

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // False from the moment the object is destroyed (immediately for DestroyImmediate, at the end of
    // the frame for Destroy); Refs read null from then on.
    bool IsAlive() const { return mAnchor->object != nullptr; }
    // Unique, increasing creation number; gives a deterministic order to anything keyed on objects.
    uint64_t InstanceId() const { return mInstanceId; }
    // Made ahead of its use (Scene::BeginMadeAhead): numbered after every real number until the object is
    // put to use, when it takes the next real one, as if it were created then.
    bool HasProvisionalId() const { return mInstanceId >= kFirstProvisionalId; }

protected:
    // Cuts every Ref; the memory itself may live on until the engine frees it.
    void Kill();

private:
    template <class T>
    friend class Ref;
    friend class Scene;
    static constexpr uint64_t kFirstProvisionalId = uint64_t{1} << 63;
    // While on, new objects take provisional numbers.
    static void NumberProvisionally(bool on);
    void TakeInstanceId();

    detail::Anchor* mAnchor;
    uint64_t mInstanceId;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object)
        : mAnchor(object ? static_cast<const Object*>(object)->mAnchor : nullptr) {
        Retain();
    }
    Ref(T& object)
        : Ref(&object) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other)
        : Ref(other.Get()) {}
    Ref(const Ref& other)
        : mAnchor(other.mAnchor) {
        Retain();
    }
    Ref(Ref&& other) noexcept
        : mAnchor(std::exchange(other.mAnchor, nullptr)) {}
    Ref& operator=(const Ref& other) {
        Ref copy(other);
        std::swap(mAnchor, copy.mAnchor);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        std::swap(mAnchor, other.mAnchor);
        return *this;
    }
    ~Ref() {
        if (mAnchor) {
            detail::ReleaseAnchor(mAnchor);
        }
    }

    T* Get() const { return mAnchor && mAnchor->object ? static_cast<T*>(mAnchor->object) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }
    void Reset() { *this = Ref(); }

private:
    void Retain() {
        if (mAnchor) {
            ++mAnchor->refs;
        }
    }
    detail::Anchor* mAnchor = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) {
    return a.Get() == b.Get();
}
template <class T>
bool operator==(const Ref<T>& a, const T* b) {
    return a.Get() == b;
}

} // namespace engine
