// bots/WanderingDestinationSetter.cpp: the setter registers with its agent while enabled.
#include "bots/WanderingDestinationSetter.h"

void WanderingDestinationSetter::Start() {
    ai = GetComponent<engine::NavAgent>();
    Register(); // OnEnable ran before the agent was known
}

void WanderingDestinationSetter::OnEnable() {
    Register();
}

void WanderingDestinationSetter::OnDisable() {
    // The callback captures a bare this, so it has to be taken back here.
    if (ai && mCallback != 0) {
        ai->RemoveBeforeSearch(mCallback);
    }
    // Zero marks the setter as unregistered; with the old id left in place, Register would skip
    // the next enable.
    mCallback = 0;
}

void WanderingDestinationSetter::Update() {
    SetDestinationToTarget();
}

void WanderingDestinationSetter::Register() {
    // OnEnable and Start both come here; the id check keeps the second call from adding another
    // callback.
    if (ai && mCallback == 0 && isActiveAndEnabled()) {
        mCallback = ai->AddBeforeSearch([this] { SetDestinationToTarget(); });
    }
}

void WanderingDestinationSetter::SetDestinationToTarget() {
    // Without a target the agent's destination is left as it was.
    if (target && ai) {
        ai->SetDestination(target->transform().position());
    }
}

void WanderingDestinationSetter::Fields(engine::FieldWriter& out) const {
    out.Field("target", target);
    out.Field("ai", ai);
}
