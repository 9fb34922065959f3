// game/Family.h: the three arena families. Every per-arena class is written once as a template over
// its family tag; the family's given names (GameManager, GameManager1, GameManager2, …) are the final
// types, so a family's component only ever sees its own family's types.
#pragma once

#include <type_traits>

struct Family0 {}; // the plain arenas
struct Family1 {}; // arenas divided into regions
struct Family2 {}; // arenas whose platforms fall away

template <class Family>
inline constexpr bool kIsPlain = std::is_same_v<Family, Family0>;

// The families whose bots walk on a path-finding mesh instead of stepping straight at their goal.
template <class Family>
inline constexpr bool kWalksPaths = std::is_same_v<Family, Family2>;
