// content/Layers.cpp: the collision matrix.
#include "content/Layers.h"

#include "engine/physics.h"

namespace content {

void ConfigureLayers(engine::PhysicsWorld& physics) {
    using namespace layers;
    constexpr int kAll[] = {kDefault, kFighters, kWater, kFloor, kPickups, kMarkers, kTileVolumes};
    // Every pair is switched back on first, so ignores left on this physics world by an earlier
    // call cannot survive.
    for (const int a : kAll) {
        for (const int b : kAll) {
            physics.IgnoreLayerCollision(a, b, false);
        }
    }
    // kFighters is missing from this list, which is what keeps water hitting them.
    for (const int other : {kDefault, kWater, kFloor, kPickups, kMarkers, kTileVolumes}) {
        physics.IgnoreLayerCollision(kWater, other);
    }
    // kTileVolumes is absent so that pickups still meet it; the last loop ignores it for markers.
    for (const int other : {kDefault, kFloor, kPickups, kMarkers}) {
        physics.IgnoreLayerCollision(kPickups, other);
        physics.IgnoreLayerCollision(kMarkers, other);
    }
    for (const int other : {kDefault, kFighters, kFloor, kMarkers, kTileVolumes}) {
        physics.IgnoreLayerCollision(kTileVolumes, other);
    }
}

} // namespace content
