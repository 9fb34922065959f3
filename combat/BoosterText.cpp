// combat/BoosterText.cpp: pickup labels.
#include "combat/BoosterText.h"

void BoosterText::Start() {
    mPlacement.Find(scene());
    emptyBoosterItem = scene().FindWithTag("emptyBoosterItem");
    if (!mLabelPrefab || !emptyBoosterItem) {
        return;
    }
    engine::GameObject& label =
        scene().Instantiate(*mLabelPrefab, transform().position(), glm::quat(1, 0, 0, 0));
    label.transform().SetParent(&emptyBoosterItem->transform(), false);
    mLabel = &label;
    mPlacement.Place(label, transform().position() + glm::vec3(0.0f, 10.0f, 0.0f));
    if (auto* marker = label.GetComponent<DestroyBooster>()) {
        marker->id = id;
    }
}

void BoosterText::Update() {
    if (mLabel) {
        mPlacement.Place(*mLabel, transform().position() + glm::vec3(0.0f, 10.0f, 0.0f));
    }
}

void SpeedText::Fields(engine::FieldWriter& out) const {
    out.Field("id", id);
    out.Field("newSpeedText", mLabel);
}

void WaterRangeText::Fields(engine::FieldWriter& out) const {
    out.Field("id", id);
    out.Field("newWaterRangeText", mLabel);
}

int PickupId(const engine::GameObject& pickup) {
    if (const auto* text = pickup.GetComponent<BoosterText>()) {
        return text->id;
    }
    return -1;
}
