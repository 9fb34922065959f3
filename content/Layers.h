// content/Layers.h: the physics layers of the game's scenes and which of them meet.
#pragma once

#include <cstdint>

namespace content {

namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kFighters = 8;     // the player and the bots: what sight scans for
inline constexpr int kWater = 9;        // projectiles: they only ever meet fighters
inline constexpr int kFloor = 10;       // arena floors: what the bots' edge probes look for
inline constexpr int kPickups = 11;     // pickup volumes, met by fighters only
inline constexpr int kMarkers = 12;     // wander-point volumes, met by fighters only
inline constexpr int kTileVolumes = 13; // the volumes over falling tiles, met by pickups only
} // namespace layers

constexpr uint32_t Mask(int layer) {
    return 1u << static_cast<uint32_t>(layer);
}

} // namespace content

namespace engine {
class PhysicsWorld;
}

namespace content {
// Sets the collision matrix: water meets fighters only (and never itself, which makes it particles),
// pickups and markers meet fighters only (and pickups the tile volumes), the floor meets fighters.
void ConfigureLayers(engine::PhysicsWorld& physics);
} // namespace content
