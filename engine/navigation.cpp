// engine/navigation.cpp: Patrol, which needs only the agent's interface (the mesh and the agent live in
// engine/recast/).
#include "engine/navigation.h"

#include "engine/log.h"

namespace engine {

void Patrol::Start() {
    mAgent = GetComponent<NavAgent>();
    if (!mAgent) {
        Log::Line("Patrol on '", gameObject().name, "': no NavAgent on the object; the patrol does nothing");
    }
}

int Patrol::NextFilled(int from) const {
    const int count = static_cast<int>(targets.size());
    for (int k = 0; k < count; ++k) {
        const int i = (from + k) % count;
        if (targets[static_cast<size_t>(i)]) {
            return i;
        }
    }
    return -1;
}

void Patrol::Update() {
    if (!mAgent || targets.empty()) {
        return;
    }
    // The list may have been replaced or had entries cleared since the last frame.
    const int count = static_cast<int>(targets.size());
    int index = mIndex < 0 || mIndex >= count ? NextFilled(0) : NextFilled(mIndex);
    if (index < 0) {
        return;
    }
    if (index != mIndex) {
        mIndex = index;
        mWaited = 0.0f;
    }
    mAgent->SetDestination(targets[static_cast<size_t>(mIndex)]->transform().position());
    if (!mAgent->reachedEnd()) {
        return;
    }
    mWaited += runtime().time.deltaTime();
    if (mWaited < waitSeconds) {
        return;
    }
    mWaited = 0.0f;
    mIndex = NextFilled((mIndex + 1) % count);
    mAgent->SetDestination(targets[static_cast<size_t>(mIndex)]->transform().position());
}

void Patrol::Fields(FieldWriter& out) const {
    out.Field("targets", targets);
    out.Field("waitSeconds", waitSeconds);
    out.Field("currentIndex", mIndex);
}

} // namespace engine
