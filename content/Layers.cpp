// content/Layers.cpp: the collision matrix.
#include "content/Layers.h"

#include "engine/physics.h"

namespace content {

void ConfigureLayers(engine::PhysicsWorld& physics) {
    using namespace layers;
    constexpr int kAll[] = {kDefault, kFighters, kWater, kFloor, kPickups, kMarkers};
    for (const int a : kAll) {
        for (const int b : kAll) {
            physics.IgnoreLayerCollision(a, b, false);
        }
    }
    for (const int other : {kDefault, kWater, kFloor, kPickups, kMarkers}) {
        physics.IgnoreLayerCollision(kWater, other);
    }
    for (const int other : {kDefault, kFloor, kPickups, kMarkers}) {
        physics.IgnoreLayerCollision(kPickups, other);
        physics.IgnoreLayerCollision(kMarkers, other);
    }
}

} // namespace content
