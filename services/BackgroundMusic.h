// services/BackgroundMusic.h: the scene's music: the track cross-fades in when the scene starts.
#pragma once

#include "engine/scene.h"

#include "services/SoundBank.h"

class BackgroundMusic final : public engine::Component {
public:
    Track track = Track::Menu;

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
};
