// engine/object.cpp: object identity and the anchors behind Ref.
#include "engine/object.h"

namespace engine {

namespace {
// Numbers objects and cuts the handles to them. An object's anchor starts with one count for the
// object, each Ref holding it adds another, and whichever lets go last deletes it. Real and
// provisional numbers come from separate counters.
uint64_t gNextInstanceId = 1;
uint64_t gProvisionalCount = 0;
bool gProvisional = false;
} // namespace

void detail::ReleaseAnchor(Anchor* anchor) {
    if (--anchor->refs == 0) {
        delete anchor;
    }
}

Object::Object()
    : mAnchor(new detail::Anchor{this, 1})
    , mInstanceId(gProvisional ? kFirstProvisionalId + gProvisionalCount++ : gNextInstanceId++) {}

Object::~Object() {
    mAnchor->object = nullptr;
    detail::ReleaseAnchor(mAnchor);
}

void Object::Kill() {
    mAnchor->object = nullptr;
}

void Object::NumberProvisionally(bool on) {
    gProvisional = on;
}

void Object::TakeInstanceId() {
    mInstanceId = gNextInstanceId++;
}

} // namespace engine
