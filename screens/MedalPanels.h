// screens/MedalPanels.h: the medal animations of the win screen, one panel per medal 0..6, each with an
// animator whose states "0" … "3" show the degrees. A process-wide singleton; it creates the rank keys.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui.h"

#include <vector>

class MedalPanels final : public engine::Component {
public:
    static inline MedalPanels* Instance = nullptr;
    std::vector<engine::Ref<engine::GameObject>> medalPanels;

    void Fields(engine::FieldWriter& out) const override { out.Field("medalPanels", medalPanels); }

protected:
    void Awake() override;
    void OnDestroy() override;
};

// On a button: going home restores normal game speed, remembers the way back and opens the main menu.
class HomeButtonScript final : public engine::Component {
public:
    engine::Ref<engine::Button> btn;
    void GoHome();
    // Binds GoHome to the button's click, once however often it is called. A button built on a hidden
    // panel is bound as it is made, so that the panel's first show in play allocates nothing.
    void Bind();

protected:
    // Binds the click when the button first shows at the latest, not at its first frame: a press the
    // moment its panel opens (the frame's input comes before its Start) must count.
    void Awake() override;

private:
    bool mBound = false;
};
