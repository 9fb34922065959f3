// tools/ArenaGenerator.cpp: the design table and the shapes it is built from.
#include "tools/ArenaGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tools {

namespace {

using content::ArenaData;
using content::ArenaShape;
using content::FloorPiece;

struct Band {
    int lastLevel;
    int bots;
    float radius;
};

// The design table: lobbies fill up over the first ninety levels and arenas widen with them.
constexpr std::array<Band, 8> kBands = {{
    {3, 3, 20.0f},
    {8, 4, 22.0f},
    {15, 5, 24.0f},
    {25, 6, 25.0f},
    {40, 7, 26.0f},
    {60, 8, 27.0f},
    {90, 9, 28.0f},
    {180, 9, 29.0f},
}};

// Bots arrive stronger the further the player gets: the strongest slot's starting kills, by level,
// between these points (the other slots carry their share of it).
struct StrengthPoint {
    int level;
    float kills;
};
constexpr std::array<StrengthPoint, 5> kStrength = {
    {{8, 0.0f}, {15, 1.0f}, {40, 2.0f}, {90, 3.0f}, {180, 4.0f}}};

float Strength(int level) {
    if (level <= kStrength.front().level) {
        return kStrength.front().kills;
    }
    for (size_t i = 1; i < kStrength.size(); ++i) {
        if (level <= kStrength[i].level) {
            const StrengthPoint& a = kStrength[i - 1];
            const StrengthPoint& b = kStrength[i];
            return a.kills + (b.kills - a.kills) * static_cast<float>(level - a.level) /
                                 static_cast<float>(b.level - a.level);
        }
    }
    return kStrength.back().kills;
}

// The first levels teach on wide, simple floors; then every shape comes round in turn.
constexpr std::array<ArenaShape, 3> kFirstShapes = {ArenaShape::Round, ArenaShape::Octagon,
                                                    ArenaShape::Square};
constexpr std::array<ArenaShape, 6> kShapeCycle = {ArenaShape::Cross,   ArenaShape::Round,
                                                   ArenaShape::Ring,    ArenaShape::Square,
                                                   ArenaShape::Islands, ArenaShape::Octagon};

struct Palette {
    glm::vec3 floor;
    glm::vec3 rim;
    glm::vec3 sky;
};
glm::vec3 Hex(unsigned rgb) {
    return glm::vec3(static_cast<float>((rgb >> 16) & 0xFF), static_cast<float>((rgb >> 8) & 0xFF),
                     static_cast<float>(rgb & 0xFF)) /
           255.0f;
}
const std::array<Palette, 6> kPalettes = {{
    {Hex(0xF2C14E), Hex(0xE07A5F), Hex(0x8ECAE6)},
    {Hex(0x7BD389), Hex(0x3A7D44), Hex(0xA0D2EB)},
    {Hex(0xF4A6C1), Hex(0xB5457A), Hex(0xCDB4DB)},
    {Hex(0x9AD1D4), Hex(0x2E6F95), Hex(0xFFE5B4)},
    {Hex(0xFFB26B), Hex(0xC8553D), Hex(0xB8E0F6)},
    {Hex(0xC3B1E1), Hex(0x6B4E9B), Hex(0xB5EAD7)},
}};

constexpr float kFighterHeight = 3.0f; // a fighter of scale 3 stands with its centre this high
constexpr float kFloorThickness = 2.0f;
const glm::vec3 kCameraOffset(0.0f, 40.0f, -23.0f); // above and behind, looking down at 60 degrees
constexpr float kPi = std::numbers::pi_v<float>;

float Round2(float value) {
    return std::round(value * 100.0f) / 100.0f + 0.0f;
} // + 0 turns -0 into 0
glm::vec2 Round2(const glm::vec2& v) {
    return {Round2(v.x), Round2(v.y)};
}
glm::vec3 Round2(const glm::vec3& v) {
    return {Round2(v.x), Round2(v.y), Round2(v.z)};
}

glm::vec2 Polar(float radius, float degrees) {
    const float radians = degrees * kPi / 180.0f;
    return {radius * std::cos(radians), radius * std::sin(radians)};
}

float Orientation(const std::vector<glm::vec2>& outline) {
    float area = 0.0f;
    for (size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 a = outline[i];
        const glm::vec2 b = outline[(i + 1) % outline.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

FloorPiece Piece(std::vector<glm::vec2> outline) {
    for (glm::vec2& point : outline) {
        point = Round2(point);
    }
    if (Orientation(outline) < 0.0f) {
        std::reverse(outline.begin(), outline.end());
    }
    return FloorPiece{std::move(outline), 0.0f, kFloorThickness};
}

FloorPiece Polygon(const glm::vec2& center, float radius, int sides, float startDegrees) {
    std::vector<glm::vec2> outline;
    for (int i = 0; i < sides; ++i) {
        outline.push_back(center + Polar(radius, startDegrees + 360.0f * static_cast<float>(i) /
                                                                    static_cast<float>(sides)));
    }
    return Piece(std::move(outline));
}

FloorPiece Rectangle(const glm::vec2& from, const glm::vec2& to, float halfWidth) {
    const glm::vec2 along = glm::normalize(to - from);
    const glm::vec2 side(-along.y, along.x);
    return Piece(
        {from - side * halfWidth, to - side * halfWidth, to + side * halfWidth, from + side * halfWidth});
}

std::vector<FloorPiece> Floor(ArenaShape shape, float r) {
    std::vector<FloorPiece> floor;
    switch (shape) {
    case ArenaShape::Round:
        floor.push_back(Polygon({0, 0}, r, 32, 0.0f));
        break;
    case ArenaShape::Octagon:
        floor.push_back(Polygon({0, 0}, r, 8, 22.5f));
        break;
    case ArenaShape::Square:
        floor.push_back(Polygon({0, 0}, r * 0.9f * std::numbers::sqrt2_v<float>, 4, 45.0f));
        break;
    case ArenaShape::Cross:
        floor.push_back(Rectangle({-r, 0}, {r, 0}, 0.32f * r));
        floor.push_back(Rectangle({0, -r}, {0, r}, 0.32f * r));
        break;
    case ArenaShape::Ring: {
        constexpr int kSegments = 16;
        const float inner = 0.38f * r;
        for (int i = 0; i < kSegments; ++i) {
            const float a0 = 360.0f * static_cast<float>(i) / kSegments;
            const float a1 = 360.0f * static_cast<float>(i + 1) / kSegments;
            floor.push_back(Piece({Polar(inner, a0), Polar(r, a0), Polar(r, a1), Polar(inner, a1)}));
        }
        break;
    }
    case ArenaShape::Islands:
        floor.push_back(Polygon({0, 0}, 0.42f * r, 16, 0.0f));
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 center = Polar(0.72f * r, 45.0f + 90.0f * static_cast<float>(i));
            floor.push_back(Polygon(center, 0.27f * r, 12, 0.0f));
            floor.push_back(Rectangle(glm::normalize(center) * (0.3f * r),
                                      glm::normalize(center) * (0.6f * r), 0.09f * r));
        }
        break;
    }
    return floor;
}

// Where fighters start: the player, then places for the bots in the order they are handed out, spread
// so that no one starts in another's stream.
struct Starts {
    glm::vec2 player;
    std::vector<glm::vec2> bots;
};

Starts StartPlaces(ArenaShape shape, float r, int bots) {
    Starts starts;
    const auto circle = [&](float radius, float firstDegrees, float stepDegrees) {
        for (int i = 0; i < bots; ++i) {
            starts.bots.push_back(Polar(radius, firstDegrees + stepDegrees * static_cast<float>(i)));
        }
    };
    switch (shape) {
    case ArenaShape::Round:
    case ArenaShape::Octagon:
    case ArenaShape::Square:
        starts.player = {0, 0};
        circle(0.62f * r, 90.0f, 360.0f / static_cast<float>(bots));
        break;
    case ArenaShape::Ring: {
        const float middle = 0.69f * r;
        starts.player = Polar(middle, 270.0f);
        circle(middle, 270.0f + 360.0f / static_cast<float>(bots + 1), 360.0f / static_cast<float>(bots + 1));
        break;
    }
    case ArenaShape::Cross: {
        starts.player = {0, 0};
        std::vector<glm::vec2> places;
        for (const float distance : {0.82f, 0.5f}) {
            for (const float angle : {90.0f, 0.0f, 180.0f, 270.0f}) {
                places.push_back(Polar(distance * r, angle));
            }
        }
        places.push_back(Polar(0.33f * r, 45.0f));
        starts.bots.assign(places.begin(), places.begin() + bots);
        break;
    }
    case ArenaShape::Islands: {
        starts.player = {0, 0};
        std::vector<glm::vec2> places;
        for (int i = 0; i < 4; ++i) {
            places.push_back(Polar(0.72f * r, 45.0f + 90.0f * static_cast<float>(i)));
        }
        for (int i = 0; i < 4; ++i) {
            places.push_back(Polar(0.34f * r, 90.0f * static_cast<float>(i)));
        }
        places.push_back(Polar(0.45f * r, 45.0f));
        starts.bots.assign(places.begin(), places.begin() + bots);
        break;
    }
    }
    return starts;
}

// Grid points well inside the floor, so a bot heading for one never walks off an edge, plus the start
// places, which every shape keeps well inside its pieces.
std::vector<glm::vec3> WanderPoints(const ArenaData& arena, float r, const Starts& starts) {
    const float spacing = r / 4.0f;
    const float margin = 2.5f;
    std::vector<glm::vec3> points;
    // Centred on the arena, so the points are as symmetric as the floor.
    const int steps = static_cast<int>(std::floor(r / spacing));
    for (int row = -steps; row <= steps; ++row) {
        for (int column = -steps; column <= steps; ++column) {
            const float x = static_cast<float>(column) * spacing;
            const float z = static_cast<float>(row) * spacing;
            bool inside = arena.IsOnFloor({x, z});
            for (int k = 0; k < 8 && inside; ++k) {
                inside = arena.IsOnFloor(glm::vec2(x, z) + Polar(margin, 45.0f * static_cast<float>(k)));
            }
            if (inside) {
                points.push_back(Round2(glm::vec3(x, kFighterHeight, z)));
            }
        }
    }
    std::vector<glm::vec2> extra = starts.bots;
    extra.push_back(starts.player);
    for (const glm::vec2& place : extra) {
        const bool near = std::any_of(points.begin(), points.end(), [&](const glm::vec3& p) {
            return glm::distance(glm::vec2(p.x, p.z), place) < spacing * 0.5f;
        });
        if (!near) {
            points.push_back(Round2(glm::vec3(place.x, kFighterHeight, place.y)));
        }
    }
    return points;
}

} // namespace

content::ArenaData GenerateArena(int level) {
    const auto band =
        std::find_if(kBands.begin(), kBands.end(), [&](const Band& b) { return level <= b.lastLevel; });
    const Band& rules = band == kBands.end() ? kBands.back() : *band;

    ArenaData arena;
    arena.level = level;
    arena.shape = level <= static_cast<int>(kFirstShapes.size())
                      ? kFirstShapes[static_cast<size_t>(level - 1)]
                      : kShapeCycle[static_cast<size_t>(level - 4) % kShapeCycle.size()];
    // Neighbouring levels differ a little in size so that no two feel the same.
    arena.size = rules.radius + static_cast<float>((level * 7) % 5 - 2) * 0.5f;
    const float r = arena.size;
    arena.floor = Floor(arena.shape, r);
    arena.tuning.botWaterForce = BotWaterForceForLevel(level);

    const Starts starts = StartPlaces(arena.shape, r, rules.bots);
    arena.playerStart = Round2(glm::vec3(starts.player.x, kFighterHeight, starts.player.y));
    arena.camera = Round2(arena.playerStart + kCameraOffset);
    for (int i = 0; i < rules.bots; ++i) {
        const glm::vec2 place = starts.bots[static_cast<size_t>(i)];
        arena.spawnPoints.push_back(Round2(glm::vec3(place.x, kFighterHeight, place.y)));
        // The later slots carry more, so a lobby mixes fresh and seasoned bots.
        const float share = static_cast<float>(i + 1) / static_cast<float>(rules.bots);
        arena.startingKills.push_back(static_cast<int>(std::floor(Strength(level) * share + 0.25f)));
    }
    arena.wanderPoints = WanderPoints(arena, r, starts);
    for (size_t i = 0; i < arena.wanderPoints.size(); ++i) {
        (i % 2 == 0 ? arena.waterBoosterPoints : arena.speedBoosterPoints).push_back(arena.wanderPoints[i]);
    }
    const Palette& palette = kPalettes[static_cast<size_t>(level * 5) % kPalettes.size()];
    arena.theme = {palette.floor, palette.rim, palette.sky};
    return arena;
}

} // namespace tools
