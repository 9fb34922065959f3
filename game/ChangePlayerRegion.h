// game/ChangePlayerRegion.h: a region marker of an arena divided into regions: a trigger volume tagged
// "changeplayerregion" over one region. A fighter entering it takes its regionID, so the bots know where
// the player is and a bot that strays keeps to the region it stands in.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"

class ChangePlayerRegion final : public engine::Component {
public:
    static constexpr const char* kTag = "changeplayerregion";

    int regionID = 0;

    // The region `volume` marks, when it is a region marker.
    static const ChangePlayerRegion* Of(const engine::GameObject& volume) {
        return volume.CompareTag(kTag) ? volume.GetComponent<ChangePlayerRegion>() : nullptr;
    }

    void Fields(engine::FieldWriter& out) const override { out.Field("regionID", regionID); }
};
