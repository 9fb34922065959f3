// bots/WanderingDestinationSetter.h: points a path-finding bot's agent at the object it is after, every frame
// and right before each of the agent's path searches, so a search always aims at where the target is now.
#pragma once

#include "engine/navigation.h"
#include "engine/object.h"
#include "engine/scene.h"

class WanderingDestinationSetter final : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    // The agent on the same object, taken at start.
    engine::Ref<engine::NavAgent> ai;

    void ChangeTarget(engine::GameObject* newTarget) { target = newTarget; }

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SetDestinationToTarget();
    void Register();

    int mCallback = 0; // the agent's id for our callback; 0 while not registered
};
