// screens/Congrats.h: the praise words of the winner banner. A process-wide singleton.
#pragma once

#include "engine/scene.h"

#include <string>
#include <vector>

// Holds the list of praise phrases and makes one copy of it reachable from anywhere through a
// static pointer. The first copy to wake claims the pointer and is carried across scene loads,
// while a later copy, such as one brought in by loading its scene again, removes itself. The
// pointer is null before the first Awake and after the holder is destroyed.
class Congrats final : public engine::Component {
public:
    static inline Congrats* Instance = nullptr;
    std::vector<std::string> congrats = {"Phenomenal Performance!",
                                         "Superb!",
                                         "Eazy Peazy!",
                                         "Marvelous!",
                                         "Outstanding Effort!",
                                         "Awesome!",
                                         "GGEZ!",
                                         "Amazing Effort!",
                                         "Sensational!",
                                         "Breathtaking!",
                                         "Cool!",
                                         "High Five!",
                                         "Top Notch!",
                                         "Magnificent!",
                                         "The Greatest Ever!",
                                         "A+ Work!",
                                         "First Rate!",
                                         "Stupendous!",
                                         "Well Played!",
                                         "Take A Bow!"};

    void Fields(engine::FieldWriter& out) const override { out.Field("congrats", congrats); }

protected:
    void Awake() override {
        // A duplicate has to leave before the lines below, or it would take over Instance and
        // outlive its scene as well.
        if (Instance && Instance != this) {
            scene().DestroyImmediate(gameObject());
            return;
        }
        Instance = this;
        scene().DontDestroyOnLoad(gameObject());
    }
    void OnDestroy() override {
        // A duplicate going away is not the holder, so the pointer to the surviving copy stays.
        if (Instance == this) {
            Instance = nullptr;
        }
    }
};
