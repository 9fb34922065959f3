// content/ArenaDressing.h: the look of an arena beyond the shape of its floor: the pattern and the trim on
// each slab's top, the sea the arena floats on, and the props afloat round it. None of it has a body, so
// none of it changes play.
#pragma once

#include "engine/render.h"
#include "engine/scene.h"

#include "content/ArenaData.h"

#include <functional>

namespace content {

// Called with each triangle of a slab's top, seen from above, and its colour.
using TopTriangle =
    std::function<void(const glm::vec3&, const glm::vec3&, const glm::vec3&, const engine::Color&)>;

// The top of `piece`: a band of the theme's trim along its edges, and inside it the floor colour `floor`,
// striped or checked in a lighter shade as the theme says.
void AddSlabTop(const FloorPiece& piece, const ArenaTheme& theme, const glm::vec3& floor,
                const TopTriangle& add);

// The sea at kSeaLevel, reaching past the camera's far plane, and every prop of the arena as one mesh.
void BuildSeaAndProps(engine::Scene& scene, const ArenaData& arena);

} // namespace content
