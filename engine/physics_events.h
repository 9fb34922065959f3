// engine/physics_events.h: turns each step's touching pairs into Enter/Stay/Exit events and delivers them.
//
// Internal to the physics facility. The backend reports what touched during a step (AddContact), then
// Merge compares those pairs with the table kept from the previous step, and Dispatch delivers the events
// to both objects' components and keeps the pairs that still touch for the next step.
//
// Colliders leave the world at any time, also from inside a handler. ColliderLeft ends their pairs: the
// other side hears Exit later in the same pass (while events are open) or at the next delivery point
// (DeliverPending or the next Dispatch); ColliderDestroyed delivers what names a dying collider at once,
// before its memory goes at the end of the frame.
#pragma once

#include "engine/physics.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine::detail {

enum class ContactKind : uint8_t { Enter, Stay, Exit };

class ContactEvents {
public:
    ContactEvents();

    // One touching point (or, for a trigger pair, just the overlap) found by this step. `a` must be the
    // collider with the lower instance id; `normalTowardA` points from b toward a.
    struct Contact {
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        bool hasPoint = false;
        glm::vec3 point{0.0f};
        glm::vec3 normalTowardA{0.0f};
        float separation = 0.0f;
        glm::vec3 velocityA{0.0f};
        glm::vec3 velocityB{0.0f};
    };
    void AddContact(const Contact& contact);

    // Sorts this step's contacts into pairs and compares them with the table: events are open until
    // Dispatch.
    void Merge();
    void Dispatch();
    // Exits owed from colliders that left outside a dispatch.
    void DeliverPending();

    void ColliderLeft(Collider& collider);
    void ColliderDestroyed(Collider& collider);
    // While quiet (a scene being unloaded) leaving colliders end their pairs without telling anyone.
    void SetQuiet(bool quiet) { mQuiet = quiet; }

    bool open() const { return mOpen; }
    int pairCount() const { return static_cast<int>(mPairs.size()) - mDeadPairs; }

private:
    struct StoredContact {
        uint64_t idA, idB;
        uint32_t order;
        Contact contact;
    };
    // A pair that touched at the end of the last step.
    struct Pair {
        uint64_t idA, idB;
        Collider* a;
        Collider* b;
        uint32_t registrationA, registrationB;
        bool trigger;
        bool dead; // one side left; compacted at the next merge
    };
    struct Event {
        Collider* a = nullptr;
        Collider* b = nullptr;
        uint32_t registrationA = 0;
        uint32_t registrationB = 0;
        uint64_t idA = 0;
        uint64_t idB = 0;
        ContactKind kind = ContactKind::Enter;
        bool trigger = false;
        bool pairEvent = false; // from the step's merge (else an Exit owed to `a` alone)
        bool alive = false;     // the pair goes on into the next step's table
        bool toA = false;       // still to deliver to that side
        bool toB = false;
        uint32_t contactBegin = 0;
        uint32_t contactCount = 0;
        glm::vec3 velocityA{0.0f};
        glm::vec3 velocityB{0.0f};
        int nextA = -1; // per-collider event lists
        int nextB = -1;
    };
    static Event MakeEvent(Collider& a, Collider& b, ContactKind kind, bool trigger, bool pairEvent);

    static bool InWorld(const Collider& collider, uint32_t registration);
    void Link(int index);
    void AppendExit(Collider& receiver, uint32_t registration, Collider& other, bool trigger);
    void MergeStepPairs();
    void Deliver(int index, bool sideA);
    void CloseEvents();
    void LeftWhileOpen(Collider& collider);
    void LeftWhileClosed(Collider& collider);

    std::vector<StoredContact> mContacts;
    std::vector<ContactPoint> mPoints; // per pair: a's view, then b's view
    std::vector<Pair> mPairs;          // sorted by (idA, idB)
    std::vector<Pair> mNextPairs;
    std::vector<Event> mEvents;
    int mDeadPairs = 0;
    int mDispatchIndex = -1; // the event being delivered; later ones have not started
    bool mOpen = false;
    bool mQuiet = false;
};

} // namespace engine::detail
