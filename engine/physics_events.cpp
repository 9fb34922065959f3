// engine/physics_events.cpp: pairs to events, and their delivery to both objects' components.
#include "engine/physics_events.h"

#include <algorithm>
#include <optional>

namespace engine::detail {

namespace {

// Pairs and events reserve for a full lobby: ~2,000 water particles, a dozen fighters, the arena.
constexpr size_t kReservedPairs = 4096;
// Each touching point is stored twice, once per side, so 1024 slots hold 512 points before the
// vector has to grow.
constexpr size_t kReservedPoints = 1024;

// Calls the one handler that matches kind and trigger. For a collision `collision` must not be
// null, since it is dereferenced; for a trigger it is not read, and Deliver passes null.
void Send(Component& component, ContactKind kind, bool trigger, Collider& other, const Collision* collision) {
    if (trigger) {
        switch (kind) {
        case ContactKind::Enter:
            component.OnTriggerEnter(other);
            break;
        case ContactKind::Stay:
            component.OnTriggerStay(other);
            break;
        case ContactKind::Exit:
            component.OnTriggerExit(other);
            break;
        }
        return;
    }
    switch (kind) {
    case ContactKind::Enter:
        component.OnCollisionEnter(*collision);
        break;
    case ContactKind::Stay:
        component.OnCollisionStay(*collision);
        break;
    case ContactKind::Exit:
        component.OnCollisionExit(*collision);
        break;
    }
}

// A collider without a rigidbody counts as standing still, so relative velocities against fixed
// geometry need no special case.
glm::vec3 VelocityOf(const Collider& collider) {
    const Rigidbody* body = collider.attachedRigidbody();
    return body ? body->velocity() : glm::vec3(0.0f);
}

} // namespace

// The reserved sizes are starting capacities, not limits: a busier step makes the vectors grow.
// The buffers are cleared or swapped between steps, not released, so their capacity is reused.
ContactEvents::ContactEvents() {
    mContacts.reserve(kReservedPairs);
    mPoints.reserve(kReservedPoints);
    mPairs.reserve(kReservedPairs);
    mNextPairs.reserve(kReservedPairs);
    mEvents.reserve(kReservedPairs);
}

// The registration number is the one noted when the pair or event was made. A collider that left
// and came back under another number fails this test, so it doesn't receive events meant for its
// earlier stay.
bool ContactEvents::InWorld(const Collider& collider, uint32_t registration) {
    return collider.mSlot >= 0 && collider.mRegistration == registration;
}

// A pair event addresses both sides, and unless it is an Exit it starts out alive, which carries
// the pair into the next table. Any other event is an Exit owed to `a` alone, with `b` only named
// as the other collider.
ContactEvents::Event ContactEvents::MakeEvent(Collider& a, Collider& b, ContactKind kind, bool trigger,
                                              bool pairEvent) {
    Event e;
    e.a = &a;
    e.b = &b;
    e.registrationA = a.mRegistration;
    e.registrationB = b.mRegistration;
    e.idA = a.InstanceId();
    e.idB = b.InstanceId();
    e.kind = kind;
    e.trigger = trigger;
    e.pairEvent = pairEvent;
    e.alive = pairEvent && kind != ContactKind::Exit;
    e.toA = true;
    e.toB = pairEvent;
    return e;
}

// The position in mContacts is kept as `order`, because the sort in MergeStepPairs would otherwise
// lose the sequence in which contacts were reported.
void ContactEvents::AddContact(const Contact& contact) {
    mContacts.push_back(StoredContact{contact.a->InstanceId(), contact.b->InstanceId(),
                                      static_cast<uint32_t>(mContacts.size()), contact});
}

void ContactEvents::Merge() {
    // Exits still owed from colliders that left since the last delivery go first, as they happened first.
    std::erase_if(mEvents, [](const Event& e) { return !e.toA; });
    // The step's events are appended behind the owed Exits, so linking has to wait until the list
    // is complete and its indices are final.
    MergeStepPairs();
    // Per-collider lists in event order: prepend while walking backwards.
    for (int i = static_cast<int>(mEvents.size()) - 1; i >= 0; --i) {
        // With events 0, 1 and 2 on one collider, linking 2, then 1, then 0 leaves the list as 0,
        // 1, 2.
        Link(i);
    }
    mOpen = true;
    mDispatchIndex = -1;
}

// Walks two lists sorted by (idA, idB) side by side: the old table and this step's contacts. A
// pair only in the table gives Exit, only in the contacts Enter, in both Stay. With (1,2) and
// (1,5) in the table and contacts (1,2), (1,2), (3,4), the events are Stay (1,2), Exit (1,5),
// Enter (3,4).
void ContactEvents::MergeStepPairs() {
    std::sort(mContacts.begin(), mContacts.end(), [](const StoredContact& x, const StoredContact& y) {
        if (x.idA != y.idA) {
            return x.idA < y.idA;
        }
        if (x.idB != y.idB) {
            return x.idB < y.idB;
        }
        // std::sort is not stable, so report order breaks ties. It decides which contact of a pair
        // comes first, and that one supplies the trigger flag and velocities for the whole pair.
        return x.order < y.order;
    });
    // The table is about to be emptied, so its pairs give back their counts here; CloseEvents
    // counts the surviving ones again. Dead pairs gave theirs back in LeftWhileClosed and must not
    // do so twice.
    for (const Pair& pair : mPairs) {
        if (!pair.dead) {
            --pair.a->mPairCount;
            --pair.b->mPairCount;
        }
    }
    size_t oldIndex = 0;
    size_t contact = 0;
    while (contact < mContacts.size() || oldIndex < mPairs.size()) {
        // The Exit for a dead pair was settled when its collider left, so the pair is skipped. If
        // the two touch again in this step, they get a new Enter.
        if (oldIndex < mPairs.size() && mPairs[oldIndex].dead) {
            ++oldIndex;
            continue;
        }
        const Pair* old = oldIndex < mPairs.size() ? &mPairs[oldIndex] : nullptr;
        const StoredContact* fresh = contact < mContacts.size() ? &mContacts[contact] : nullptr;
        // The old pair sorts before the next contact, or no contacts remain, so nothing in this
        // step matches it and the pair has ended.
        const bool oldFirst =
            old && (!fresh || old->idA < fresh->idA || (old->idA == fresh->idA && old->idB < fresh->idB));
        if (oldFirst) {
            mEvents.push_back(MakeEvent(*old->a, *old->b, ContactKind::Exit, old->trigger, true));
            ++oldIndex;
            continue;
        }
        // A group of this step's contacts for one pair.
        size_t end = contact;
        while (end < mContacts.size() && mContacts[end].idA == fresh->idA &&
               mContacts[end].idB == fresh->idB) {
            ++end;
        }
        const Contact& first = fresh->contact;
        ContactKind kind = ContactKind::Enter;
        if (old && old->idA == fresh->idA && old->idB == fresh->idB) {
            // A pair that changed between trigger and collision can't be a Stay, because the two
            // kinds go to different handlers. It ends as the old kind and begins as the new one,
            // Exit before Enter.
            if (old->trigger == first.trigger) {
                kind = ContactKind::Stay;
            } else {
                mEvents.push_back(MakeEvent(*old->a, *old->b, ContactKind::Exit, old->trigger, true));
            }
            ++oldIndex;
        }
        Event event = MakeEvent(*first.a, *first.b, kind, first.trigger, true);
        event.velocityA = first.velocityA;
        event.velocityB = first.velocityB;
        event.contactBegin = static_cast<uint32_t>(mPoints.size());
        for (size_t i = contact; i < end; ++i) {
            const Contact& c = mContacts[i].contact;
            if (c.hasPoint) {
                mPoints.push_back(ContactPoint{c.point, c.normalTowardA, c.separation});
            }
        }
        event.contactCount = static_cast<uint32_t>(mPoints.size()) - event.contactBegin;
        // The second half repeats the points with the normal flipped for b. With contactBegin 6
        // and two points, a reads slots 6 and 7, b reads 8 and 9. contactCount stays at 2, the
        // number per side.
        for (uint32_t i = 0; i < event.contactCount; ++i) {
            const ContactPoint seenByA = mPoints[event.contactBegin + i];
            mPoints.push_back(ContactPoint{seenByA.point, -seenByA.normal, seenByA.separation});
        }
        mEvents.push_back(event);
        contact = end;
    }
    // From here until CloseEvents the pairs live only in mEvents, so pairCount() reads 0 while
    // events are open.
    mContacts.clear();
    mPairs.clear();
    mDeadPairs = 0;
}

// Puts the event at the head of its colliders' lists, which LeftWhileOpen walks. An owed Exit is
// linked to `a` only, as `b` has nothing to receive from it.
void ContactEvents::Link(int index) {
    Event& e = mEvents[static_cast<size_t>(index)];
    if (e.toA || e.pairEvent) {
        e.nextA = e.a->mEventHead;
        e.a->mEventHead = index;
    }
    if (e.pairEvent) {
        e.nextB = e.b->mEventHead;
        e.b->mEventHead = index;
    }
}

void ContactEvents::Dispatch() {
    if (!mOpen) {
        return;
    }
    // The size is read again each round, so Exits appended by handlers are delivered in this same
    // pass. Events are reached by index because appending may move them.
    for (size_t i = 0; i < mEvents.size(); ++i) {
        mDispatchIndex = static_cast<int>(i);
        if (mEvents[i].toA) {
            // The flag is cleared before the call, so the delivery happens at most once. toB is
            // read only after a's handlers ran, since they may have cancelled it.
            mEvents[i].toA = false;
            Deliver(static_cast<int>(i), true);
        }
        if (mEvents[i].toB) {
            mEvents[i].toB = false;
            Deliver(static_cast<int>(i), false);
        }
    }
    CloseEvents();
}

// Builds the next table from the events still alive. Pair events were made in id order and
// appended Exits are not pair events, so the table comes out sorted, as the next merge needs.
void ContactEvents::CloseEvents() {
    mNextPairs.clear();
    for (const Event& e : mEvents) {
        e.a->mEventHead = -1;
        if (!e.pairEvent) {
            continue;
        }
        e.b->mEventHead = -1;
        if (e.alive && InWorld(*e.a, e.registrationA) && InWorld(*e.b, e.registrationB)) {
            mNextPairs.push_back(
                Pair{e.idA, e.idB, e.a, e.b, e.registrationA, e.registrationB, e.trigger, false});
            ++e.a->mPairCount;
            ++e.b->mPairCount;
        }
    }
    std::swap(mPairs, mNextPairs);
    mEvents.clear();
    mPoints.clear();
    mDispatchIndex = -1;
    mOpen = false;
}

// Outside a pass the list holds just owed Exits, each for side a. The loop also reaches Exits that
// handlers add while it runs. During a pass it does nothing, because Dispatch will deliver them.
void ContactEvents::DeliverPending() {
    if (mOpen) {
        return;
    }
    for (size_t i = 0; i < mEvents.size(); ++i) {
        if (mEvents[i].toA) {
            mEvents[i].toA = false;
            Deliver(static_cast<int>(i), true);
        }
    }
    mEvents.clear();
}

void ContactEvents::Deliver(int index, bool sideA) {
    // Handlers may append events (reallocating the list), so take what this delivery needs first.
    const Event e = mEvents[static_cast<size_t>(index)];
    Collider& receiver = sideA ? *e.a : *e.b;
    Collider& other = sideA ? *e.b : *e.a;
    const uint32_t registration = sideA ? e.registrationA : e.registrationB;
    if (!InWorld(receiver, registration)) {
        return;
    }
    GameObject& object = receiver.gameObject();
    // Trigger handlers take the other collider alone; only collisions pay for the Collision.
    std::optional<Collision> collision;
    if (!e.trigger) {
        std::span<const ContactPoint> points;
        glm::vec3 relativeVelocity(0.0f);
        // An Exit has no stored points or step velocities, so it gets an empty span and the
        // bodies' velocities at delivery time.
        if (e.kind == ContactKind::Exit) {
            relativeVelocity = VelocityOf(other) - VelocityOf(receiver);
        } else {
            const size_t begin = e.contactBegin + (sideA ? 0 : e.contactCount);
            points = std::span<const ContactPoint>(mPoints.data() + begin, e.contactCount);
            // The velocity is that of the other collider as seen from the receiver. If a moves at
            // (2,0,0) and b rests, a is told (-2,0,0) and b is told (2,0,0).
            relativeVelocity = sideA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
        }
        collision.emplace(other, other.attachedRigidbody(), relativeVelocity, points);
    }
    // Indexing and asking for the size each round keeps the loop valid if a handler changes the
    // component list.
    for (size_t i = 0; i < object.components().size(); ++i) {
        Component& component = *object.components()[i];
        if (!component.IsAlive()) {
            continue;
        }
        Send(component, e.kind, e.trigger, other, collision ? &*collision : nullptr);
        if (!InWorld(receiver, registration) || !object.activeInHierarchy()) {
            return; // deactivated or destroyed by a handler: no further events
        }
    }
}

// Owes `receiver` an Exit naming `other`, unless quiet mode is on or the receiver has itself left.
// During a pass the event is linked as well, so that it can be cancelled if the receiver leaves
// before hearing it.
void ContactEvents::AppendExit(Collider& receiver, uint32_t registration, Collider& other, bool trigger) {
    if (mQuiet || !InWorld(receiver, registration)) {
        return;
    }
    mEvents.push_back(MakeEvent(receiver, other, ContactKind::Exit, trigger, false));
    if (mOpen) {
        Link(static_cast<int>(mEvents.size()) - 1);
    }
}

void ContactEvents::ColliderLeft(Collider& collider) {
    if (mOpen) {
        LeftWhileOpen(collider);
    } else {
        LeftWhileClosed(collider);
    }
}

// Cancels what the leaving collider was still to hear and ends its living pairs. A survivor is
// owed an Exit only if it knows of the contact: a Stay, or an event already started. An Enter not
// yet started is dropped without an Exit.
void ContactEvents::LeftWhileOpen(Collider& leaving) {
    int index = leaving.mEventHead;
    leaving.mEventHead = -1;
    while (index != -1) {
        Event& e = mEvents[static_cast<size_t>(index)];
        const bool leavingIsA = e.a == &leaving;
        // The link is read now because AppendExit below may reallocate mEvents.
        const int next = leavingIsA ? e.nextA : e.nextB;
        (leavingIsA ? e.toA : e.toB) = false;
        if (e.pairEvent && e.kind != ContactKind::Exit && e.alive) {
            e.alive = false;
            Collider& survivor = leavingIsA ? *e.b : *e.a;
            const uint32_t survivorRegistration = leavingIsA ? e.registrationB : e.registrationA;
            const bool started = index <= mDispatchIndex;
            const bool trigger = e.trigger;
            const bool announced = started || e.kind == ContactKind::Stay;
            if (!started) {
                (leavingIsA ? e.toB : e.toA) = false; // the survivor hears only that the pair ended
            }
            if (announced) {
                AppendExit(survivor, survivorRegistration, leaving, trigger); // invalidates `e`
            }
        }
        index = next;
    }
}

void ContactEvents::LeftWhileClosed(Collider& leaving) {
    // Exits owed to the leaving collider are void: it hears nothing more.
    for (Event& e : mEvents) {
        if (e.toA && e.a == &leaving) {
            e.toA = false;
        }
    }
    if (leaving.mPairCount == 0) {
        return;
    }
    // mPairCount falls with each pair ended, so the scan stops at the collider's last one. Pairs
    // are only marked dead, which keeps the table sorted and its indices steady.
    for (size_t i = 0; i < mPairs.size() && leaving.mPairCount > 0; ++i) {
        Pair& pair = mPairs[i];
        if (pair.dead || (pair.a != &leaving && pair.b != &leaving)) {
            continue;
        }
        pair.dead = true;
        ++mDeadPairs;
        --pair.a->mPairCount;
        --pair.b->mPairCount;
        const bool leavingIsA = pair.a == &leaving;
        Collider& survivor = leavingIsA ? *pair.b : *pair.a;
        AppendExit(survivor, leavingIsA ? pair.registrationB : pair.registrationA, leaving, pair.trigger);
    }
}

// Outside a pass, Exits naming the dying collider as the other side are delivered now, while
// handlers can still use it. In quiet mode they are dropped.
void ContactEvents::ColliderDestroyed(Collider& dying) {
    if (mOpen) {
        return; // delivered within this pass, before the frame frees the collider
    }
    for (size_t i = 0; i < mEvents.size(); ++i) {
        if (mEvents[i].toA && mEvents[i].b == &dying) {
            mEvents[i].toA = false;
            if (!mQuiet) {
                Deliver(static_cast<int>(i), true);
            }
        }
    }
}

} // namespace engine::detail
