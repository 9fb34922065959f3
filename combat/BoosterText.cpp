// combat/BoosterText.cpp: pickup labels.
#include "combat/BoosterText.h"

void BoosterText::Start() {
    mPlacement.Find(scene());
    emptyBoosterItem = scene().FindWithTag("emptyBoosterItem");
    // With no template or no folder, mLabel stays empty and Update has nothing to place.
    if (!mLabelPrefab || !emptyBoosterItem) {
        return;
    }
    engine::GameObject& label = MakeLabel(transform().position());
    label.transform().SetParent(&emptyBoosterItem->transform(), false);
    mLabel = &label;
    // The anchor lies 10 units above the pickup: one at height 1.6 has its label placed for 11.6.
    mPlacement.Place(label, transform().position() + glm::vec3(0.0f, 10.0f, 0.0f));
    if (auto* marker = label.GetComponent<DestroyBooster>()) {
        // Copied once, so the pickup's id must be set before Start runs; the spawner's Drop sets
        // it right after obtaining the pickup.
        marker->id = id;
    }
}

engine::GameObject& BoosterText::MakeLabel(const glm::vec3& position) {
    engine::GameObject* label = mMadeAheadLabel.Get();
    // Cleared so that the label made ahead is handed out once.
    mMadeAheadLabel = nullptr;
    if (!label) {
        return scene().Instantiate(*mLabelPrefab, position, glm::quat(1, 0, 0, 0));
    }
    // As a new one: created now at the root, at this pose, awake and active.
    label->transform().SetParent(nullptr, false);
    // At the root the local pose is the world pose, so this matches what Instantiate gets above.
    label->transform().SetLocalPosition(position);
    label->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    scene().PutToUse(*label, true);
    label->SetActive(true);
    return *label;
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
    // Cannot match a spawned pickup, whose ids count up from 0.
    return -1;
}
