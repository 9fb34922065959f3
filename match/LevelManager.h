// match/LevelManager.h: the loader scene's component: it opens the scene of the saved "level", capped at 30.
#pragma once

#include "engine/scene.h"

class LevelManager final : public engine::Component {
public:
    int lastLevelPlayed = 1;
    void Fields(engine::FieldWriter& out) const override { out.Field("lastLevelPlayed", lastLevelPlayed); }

protected:
    void Start() override;
};
