// content/ArenaDressing.cpp: slab tops with pattern and trim, the sea and the props.
#include "content/ArenaDressing.h"

#include "engine/math.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace content {

namespace {

using engine::Color;
using Polygon = std::vector<glm::vec2>;

constexpr float kTrimWidth = 0.6f;
constexpr float kPatternCell = 4.0f;  // a stripe and the gap after it; a check's side
constexpr float kPatternLift = 0.16f; // how much lighter the pattern's cells are than the floor

// The part of a convex polygon on the side of the line through `point` that `inward` points to.
Polygon ClipHalfPlane(const Polygon& polygon, const glm::vec2& point, const glm::vec2& inward) {
    Polygon out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = polygon[i];
        const glm::vec2 b = polygon[(i + 1) % n];
        const float da = glm::dot(a - point, inward);
        const float db = glm::dot(b - point, inward);
        if (da >= 0.0f) {
            out.push_back(a);
        }
        if ((da >= 0.0f) != (db >= 0.0f)) {
            out.push_back(a + (b - a) * (da / (da - db)));
        }
    }
    return out;
}

// The unit normal of the edge from `a` to `b` pointing into a counter-clockwise outline (its left side).
glm::vec2 Inward(const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 edge = engine::Normalized(glm::vec3(b - a, 0.0f));
    return {-edge.y, edge.x};
}

// The outline moved `distance` inward along every edge; empty where the outline is too small for it.
Polygon Inset(const Polygon& outline, float distance) {
    Polygon inner = outline;
    const size_t n = outline.size();
    for (size_t i = 0; i < n && inner.size() >= 3; ++i) {
        const glm::vec2 a = outline[i];
        const glm::vec2 inward = Inward(a, outline[(i + 1) % n]);
        inner = ClipHalfPlane(inner, a + inward * distance, inward);
    }
    return inner.size() >= 3 ? inner : Polygon{};
}

void Fan(const Polygon& polygon, float height, const Color& colour, const TopTriangle& add) {
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        add({polygon[0].x, height, polygon[0].y}, {polygon[i].x, height, polygon[i].y},
            {polygon[i + 1].x, height, polygon[i + 1].y}, colour);
    }
}

// Splits `inner` into the pattern's cells, each in the floor colour or the lighter one.
void Pattern(const Polygon& inner, FloorPattern pattern, float height, const Color& floor, const Color& light,
             const TopTriangle& add) {
    if (pattern == FloorPattern::Plain) {
        Fan(inner, height, floor, add);
        return;
    }
    glm::vec2 low(inner[0]);
    glm::vec2 high(inner[0]);
    for (const glm::vec2& p : inner) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // Stripes run along x, half a cell wide; checks are cells of the whole size.
    const float rowHeight = pattern == FloorPattern::Stripes ? kPatternCell * 0.5f : kPatternCell;
    const int firstRow = static_cast<int>(std::floor(low.y / rowHeight));
    const int lastRow = static_cast<int>(std::floor(high.y / rowHeight));
    for (int row = firstRow; row <= lastRow; ++row) {
        const float z0 = static_cast<float>(row) * rowHeight;
        Polygon band = ClipHalfPlane(ClipHalfPlane(inner, {0.0f, z0}, {0.0f, 1.0f}), {0.0f, z0 + rowHeight},
                                     {0.0f, -1.0f});
        if (band.size() < 3) {
            continue;
        }
        if (pattern == FloorPattern::Stripes) {
            Fan(band, height, row % 2 == 0 ? light : floor, add);
            continue;
        }
        const int firstColumn = static_cast<int>(std::floor(low.x / kPatternCell));
        const int lastColumn = static_cast<int>(std::floor(high.x / kPatternCell));
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const float x0 = static_cast<float>(column) * kPatternCell;
            const Polygon cell = ClipHalfPlane(ClipHalfPlane(band, {x0, 0.0f}, {1.0f, 0.0f}),
                                               {x0 + kPatternCell, 0.0f}, {-1.0f, 0.0f});
            if (cell.size() >= 3) {
                Fan(cell, height, (row + column) % 2 == 0 ? light : floor, add);
            }
        }
    }
}

// Props, each in its own frame: standing on the water, +y up, about 2 units across at scale 1.
void AddBuoy(engine::MeshBuilder& builder, const glm::mat4& place) {
    const Color red(engine::Rgb(0xE63946));
    const Color white(1.0f);
    builder.AddCylinder(place * engine::Place({0.0f, 0.4f, 0.0f}), red, 0.8f, 0.8f, 16);
    builder.AddCylinder(place * engine::Place({0.0f, 1.0f, 0.0f}), white, 0.6f, 0.4f, 16);
    builder.AddCone(place * engine::Place({0.0f, 1.2f, 0.0f}), red, 0.45f, 0.9f, 16);
    builder.AddIcosphere(place * engine::Place({0.0f, 2.25f, 0.0f}, engine::kIdentity, glm::vec3(0.18f)),
                         Color(engine::Rgb(0xFFD166)), 1);
}

void AddFloatRing(engine::MeshBuilder& builder, const glm::mat4& place, int tint) {
    constexpr unsigned kTints[] = {0xFF70A6, 0xFFD166, 0x06D6A0, 0x4CC9F0};
    builder.AddTorus(place * engine::Place({0.0f, 0.2f, 0.0f}), Color(engine::Rgb(kTints[tint % 4])), 1.0f,
                     0.38f, 24, 10);
}

void AddPalmIslet(engine::MeshBuilder& builder, const glm::mat4& place) {
    const Color sand(engine::Rgb(0xF4E1B0));
    const Color bark(engine::Rgb(0x9C6B3F));
    const Color leaf(engine::Rgb(0x2FA84F));
    builder.AddCylinder(
        place * engine::Place({0.0f, 0.15f, 0.0f}, engine::kIdentity, glm::vec3(1.0f, 1.0f, 0.8f)), sand,
        1.6f, 0.5f, 18);
    // A trunk that leans, in three pieces, and a crown of leaves.
    glm::vec3 at(0.0f, 0.4f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        const glm::quat lean = engine::Euler(0.0f, 0.0f, -8.0f * static_cast<float>(i + 1));
        builder.AddCylinder(place * engine::Place(at + glm::vec3(0.0f, 0.6f, 0.0f), lean), bark,
                            0.22f - 0.03f * static_cast<float>(i), 1.3f, 8);
        at += lean * glm::vec3(0.0f, 1.2f, 0.0f);
    }
    for (int i = 0; i < 6; ++i) {
        const glm::quat turn = engine::Euler(0.0f, 60.0f * static_cast<float>(i), 0.0f);
        const glm::quat droop = turn * engine::Euler(70.0f, 0.0f, 0.0f);
        builder.AddCone(place * engine::Place(at + turn * glm::vec3(0.0f, 0.1f, 0.7f), droop,
                                              glm::vec3(1.0f, 1.0f, 0.25f)),
                        leaf, 0.45f, 1.6f, 6);
    }
}

} // namespace

void AddSlabTop(const FloorPiece& piece, const ArenaTheme& theme, const glm::vec3& floor,
                const TopTriangle& add) {
    const float height = piece.top;
    const Color base(floor, 1.0f);
    const Color light(glm::mix(floor, glm::vec3(1.0f), kPatternLift), 1.0f);
    const Polygon inner = Inset(piece.outline, kTrimWidth);
    if (inner.empty()) {
        Pattern(piece.outline, theme.pattern, height, base, light, add);
        return;
    }
    // The trim: between each edge and the inset outline. Convex outlines give convex rings of quads, the
    // inset's corners meeting the outline's in order.
    const Color trim(theme.trim, 1.0f);
    for (size_t i = 0; i < piece.outline.size(); ++i) {
        const glm::vec2 a = piece.outline[i];
        const glm::vec2 inward = Inward(a, piece.outline[(i + 1) % piece.outline.size()]);
        // The strip of this edge: the outline clipped to within the trim's width of it.
        const Polygon strip =
            ClipHalfPlane(ClipHalfPlane(piece.outline, a + inward * kTrimWidth, -inward), a, inward);
        Fan(strip, height, trim, add);
    }
    Pattern(inner, theme.pattern, height, base, light, add);
}

void BuildSeaAndProps(engine::Scene& scene, const ArenaData& arena) {
    engine::GameObject& sea = scene.CreateObject("Sea");
    engine::MeshBuilder water;
    water.AddPlane(glm::mat4(1.0f), Color(1.0f), 1200.0f);
    auto seaMaterial = engine::Material::Create(
        Color(glm::mix(arena.theme.sky, glm::vec3(engine::Rgb(0x1D6FA3)), 0.55f), 1.0f));
    seaMaterial->smoothness = 0.8f;
    seaMaterial->rim = 0.0f;
    engine::GameObject& surface =
        engine::AddMeshPart(sea, "Water", water.Build("Sea"), seaMaterial, glm::vec3(0.0f, kSeaLevel, 0.0f));
    if (auto* renderer = surface.GetComponent<engine::MeshRenderer>()) {
        renderer->castShadows = false;
    }

    if (arena.props.empty()) {
        return;
    }
    engine::MeshBuilder builder;
    builder.SetFlatShading(true);
    int rings = 0;
    for (const ArenaProp& prop : arena.props) {
        const glm::mat4 place =
            engine::Place(prop.at, engine::Euler(0.0f, prop.yaw, 0.0f), glm::vec3(prop.scale * 1.4f));
        switch (prop.kind) {
        case PropKind::Buoy:
            AddBuoy(builder, place);
            break;
        case PropKind::Ring:
            AddFloatRing(builder, place, rings++);
            break;
        case PropKind::Palm:
            AddPalmIslet(builder, place);
            break;
        }
    }
    engine::GameObject& props = scene.CreateObject("Props");
    auto material = engine::Material::Create(Color(1.0f));
    material->smoothness = 0.35f;
    engine::GameObject& part = engine::AddMeshPart(props, "Props", builder.Build("Props"), material);
    if (auto* renderer = part.GetComponent<engine::MeshRenderer>()) {
        // Far out at the waterline, their shadows would only widen the shadow map's reach.
        renderer->castShadows = false;
    }
}

} // namespace content
