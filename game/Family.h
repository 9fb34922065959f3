// game/Family.h: the three arena families. Every per-arena class is written once as a template over
// its family tag; the family's given names (GameManager, GameManager1, GameManager2, …) are the final
// types, so a family's component only ever sees its own family's types.
//
// What a family changes below the match controller is named here, one constant per difference; the
// controller's own differences are in match/MatchRules.h.
#pragma once

#include <type_traits>

struct Family0 {}; // the plain arenas
struct Family1 {}; // arenas divided into regions
struct Family2 {}; // arenas whose platforms fall away

template <class Family>
inline constexpr bool kIsPlain = std::is_same_v<Family, Family0>;

// The families whose arenas are divided into regions, each with its own bots and wander points.
template <class Family>
inline constexpr bool kHasRegions = std::is_same_v<Family, Family1>;

// The families whose bots walk on a path-finding mesh instead of stepping straight at their goal.
template <class Family>
inline constexpr bool kWalksPaths = std::is_same_v<Family, Family2>;

// How far ahead of the player's centre, in units of its scale, the water leaves the gun.
template <class Family>
inline constexpr float kPlayerMuzzleFactor = kHasRegions<Family> ? 1.65f : 1.602f;

// Only the plain player's gun carries the seven-stream volley and nozzles 3 to 8.
template <class Family>
inline constexpr bool kHasVolley = kIsPlain<Family>;

// The world height a pickup appears at over its point, before it settles onto the arena.
template <class Family>
inline constexpr float kPickupDropHeight = kIsPlain<Family> ? 6.0f : 8.0f;
