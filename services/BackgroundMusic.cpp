// services/BackgroundMusic.cpp: starting the scene's track.
#include "services/BackgroundMusic.h"

#include "services/GameSounds.h"

// Asks GameSounds for the scene's chosen track once, when the component starts; GameSounds does
// the fading.
void BackgroundMusic::Start() {
    GameSounds::Of(runtime()).PlayMusic(track);
}

void BackgroundMusic::Fields(engine::FieldWriter& out) const {
    out.Field("track", track == Track::Menu ? "menu" : "match");
}
