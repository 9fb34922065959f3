// tools/ArenaGenerator.cpp: the design table and the shapes it is built from.
#include "tools/ArenaGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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

// The design table: after the first level's five bots on a floor wide enough to learn the stick and the water
// on before the last one falls, lobbies fill up over the first forty levels, and arenas widen over ninety and
// again for the last sixty, where the bots push a player off a smaller floor within a quarter of a minute. An
// arena is a dozen fighters or more across: room to roam and to be pushed a while before the edge, so a
// knock-out takes a stream kept on a bot rather than one stray hit.
constexpr std::array<Band, 9> kBands = {{
    {1, 5, 50.0f},
    {3, 6, 47.0f},
    {8, 7, 44.0f},
    {15, 7, 44.0f},
    {25, 8, 44.0f},
    {40, 9, 45.0f},
    {90, 9, 46.0f},
    {120, 9, 48.0f},
    {180, 9, 51.0f},
}};

// After its first knock-out a fighter's water throws a fresh bot at the speed cap, so a match lasts about as
// long as finding the lobby takes: the room to roam sets its length. Regions split that room with gaps, and
// the shrinking floors lose it to holes, narrow arms and falling tiles, so both are drawn larger than the
// table's radius; the pair a little more than the other regions, since its two platforms hold the whole
// lobby, and the islands and the ring most of all: the islands' far islands hold more than half their
// floor and go first, and the ring's band is the only ground between two edges, so any push across it
// from a bot over the hole ends at one of them unless the band is wide.
float RoomFor(content::ArenaFamily family, ArenaShape shape) {
    switch (family) {
    case content::ArenaFamily::Regions:
        return shape == ArenaShape::Pair ? 1.2f : 1.14f;
    case content::ArenaFamily::Platforms:
        return shape == ArenaShape::Islands ? 1.55f : shape == ArenaShape::Ring ? 1.6f : 1.4f;
    default:
        return 1.0f;
    }
}

// Bots arrive stronger the further the player gets: the strongest slot's starting kills, by level,
// between these points (the other slots carry their share of it). A starting kill is worth as much water
// as a fresh bot has three times over, so the arenas add them slowly and the lobby's size and the bots'
// base water carry most of the climb until the last stretch. Each family has its own table, since the same
// lobby is a different fight on each floor: on the plain floors nothing else ever thins it, so they climb
// least over the last stretch; the shrinking floors lose bots to their falling tiles, and the ring most of
// all over the last stretch, where its seasoned bots throw each other across the hole; a bot in a region
// meets fewer fighters, so region bots come a little stronger, and over the last ninety levels much
// stronger.
struct StrengthPoint {
    int level;
    float kills;
};
using StrengthTable = std::array<StrengthPoint, 5>;
constexpr StrengthTable kPlainStrength = {{{8, 0.0f}, {15, 0.25f}, {40, 0.5f}, {90, 0.75f}, {180, 1.1f}}};
constexpr StrengthTable kShrinkingStrength = {{{8, 0.0f}, {15, 0.25f}, {40, 0.5f}, {90, 0.75f}, {180, 1.5f}}};
constexpr StrengthTable kRingStrength = {{{8, 0.0f}, {15, 0.25f}, {40, 0.5f}, {90, 0.75f}, {180, 2.0f}}};
constexpr StrengthTable kRegionStrength = {{{8, 0.0f}, {15, 0.325f}, {40, 0.65f}, {90, 0.975f}, {180, 3.6f}}};

const StrengthTable& StrengthTableFor(content::ArenaFamily family, ArenaShape shape) {
    switch (family) {
    case content::ArenaFamily::Regions:
        return kRegionStrength;
    case content::ArenaFamily::Platforms:
        return shape == ArenaShape::Ring ? kRingStrength : kShrinkingStrength;
    default:
        return kPlainStrength;
    }
}

// Some shapes are easier for the player than their family's table makes them, and their bots come stronger
// (or weaker). Among the regions, the more platforms a lobby is split over, the fewer bots meet in each and
// the more the player picks them off one platform at a time: the trio's bots come stronger, the quad's more
// so, and the pair's weaker. On the islands, a grown player soon holds the home island, and the bots crossing
// the bridges come to it one at a time.
float ShapeStrengthFor(ArenaShape shape) {
    switch (shape) {
    case ArenaShape::Pair:
        return 0.85f;
    case ArenaShape::Trio:
        return 1.3f;
    case ArenaShape::Quad:
        return 1.5f;
    case ArenaShape::Islands:
        return 1.1f;
    default:
        return 1.0f;
    }
}

// The ring's hole takes the middle of the fight, where the player turns to meet the lobby: a full lobby
// there surrounds the player from both sides of the ring at once, so it comes two bots short, and one
// short after level 90, until the bots are seasoned enough that the hole's edge is as much their danger
// as the player's.
int LobbyFor(ArenaShape shape, int level, int bots) {
    if (shape != ArenaShape::Ring || level > 120) {
        return bots;
    }
    return bots - (level <= 90 ? 2 : 1);
}

float Strength(const StrengthTable& table, int level) {
    if (level <= table.front().level) {
        return table.front().kills;
    }
    for (size_t i = 1; i < table.size(); ++i) {
        if (level <= table[i].level) {
            const StrengthPoint& a = table[i - 1];
            const StrengthPoint& b = table[i];
            return a.kills + (b.kills - a.kills) * static_cast<float>(level - a.level) /
                                 static_cast<float>(b.level - a.level);
        }
    }
    return table.back().kills;
}

// The first levels teach on wide, simple floors; then every shape comes round in turn: a third of the
// arenas shrink as they are played, a third are divided into regions. The ring and the islands have gaps a
// bot walking straight at its goal falls into, and the cross has corners it cuts across; their bots find
// their way on a walkable mesh, and their floors fall away tile by tile. The pair, the trio and the quad are
// two to four platforms joined by wide bridges, each platform a region with its own bots.
struct Design {
    ArenaShape shape;
    content::ArenaFamily family;
};
constexpr std::array<Design, 3> kFirstShapes = {{{ArenaShape::Round, content::ArenaFamily::Plain},
                                                 {ArenaShape::Octagon, content::ArenaFamily::Plain},
                                                 {ArenaShape::Square, content::ArenaFamily::Plain}}};
constexpr std::array<Design, 9> kShapeCycle = {{{ArenaShape::Cross, content::ArenaFamily::Platforms},
                                                {ArenaShape::Round, content::ArenaFamily::Plain},
                                                {ArenaShape::Pair, content::ArenaFamily::Regions},
                                                {ArenaShape::Ring, content::ArenaFamily::Platforms},
                                                {ArenaShape::Square, content::ArenaFamily::Plain},
                                                {ArenaShape::Trio, content::ArenaFamily::Regions},
                                                {ArenaShape::Islands, content::ArenaFamily::Platforms},
                                                {ArenaShape::Octagon, content::ArenaFamily::Plain},
                                                {ArenaShape::Quad, content::ArenaFamily::Regions}}};

// The regions' own colours, bright and far apart in hue so that each platform reads as its own at a glance;
// each arena takes them from a different start.
const std::array<unsigned, 5> kRegionColours = {0xFF8A7A, 0x6FD6B0, 0x7EB6FF, 0xFFD45C, 0xC9A2FF};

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
// Each palette with the trim drawn along its floor's edges. Eight palettes against nine shapes and three
// patterns: the same look comes back only after many levels.
struct Look {
    Palette palette;
    glm::vec3 trim;
};
const std::array<Look, 8> kLooks = {{
    {{Hex(0xF2C14E), Hex(0xE07A5F), Hex(0x8ECAE6)}, Hex(0xFFF4D6)},
    {{Hex(0x7BD389), Hex(0x3A7D44), Hex(0xA0D2EB)}, Hex(0xF1FFE8)},
    {{Hex(0xF4A6C1), Hex(0xB5457A), Hex(0xCDB4DB)}, Hex(0xFFF0F6)},
    {{Hex(0x9AD1D4), Hex(0x2E6F95), Hex(0xFFE5B4)}, Hex(0xFFFFFF)},
    {{Hex(0xFFB26B), Hex(0xC8553D), Hex(0xB8E0F6)}, Hex(0xFFF1E0)},
    {{Hex(0xC3B1E1), Hex(0x6B4E9B), Hex(0xB5EAD7)}, Hex(0xF6F0FF)},
    {{Hex(0xE9D8A6), Hex(0x9B6A2F), Hex(0x94D2BD)}, Hex(0x3D9A8B)},
    {{Hex(0xA8DADC), Hex(0x457B9D), Hex(0xF1FAEE)}, Hex(0xE63946)},
}};
constexpr std::array<content::FloorPattern, 3> kPatterns = {
    content::FloorPattern::Stripes, content::FloorPattern::Plain, content::FloorPattern::Checks};

constexpr float kFighterHeight = 3.0f; // a fighter of scale 3 stands with its centre this high
constexpr float kFloorThickness = 2.0f;
const glm::vec3 kCameraOffset(0.0f, 40.0f, -23.0f); // above and behind, looking down at 60 degrees
constexpr float kPi = std::numbers::pi_v<float>;

// The opening stream, as every fighter starts: scale 3, facing +z, its gun's muzzle 1.6 x 3 out along
// forward + 0.4 right, and up to 3 farther for the second nozzle; drops drift about 2 u/s sideways while
// flying 30 u/s ahead.
constexpr float kStreamSide = 0.4f * (4.8f + 1.5f);     // the middle of the band the muzzles spray from
constexpr float kStreamHalfWidth = 0.4f * 1.5f + 0.25f; // half that band, plus a drop
constexpr float kStreamSpread = 0.1f;                   // sideways per unit ahead, drift with room to spare
constexpr float kBodyRadius = 2.4f;                     // a fighter's collider at scale 3
// A fighter's range at the start: base, growth per starting kill, and the size term.
constexpr float kBaseRange = 24.0f;
constexpr float kRangePerKill = 2.0f;
constexpr float kSizeRate = 0.5f;
constexpr float kStartScale = 3.0f;
// Room kept clear around a start, and between starts.
constexpr float kStartRoom = 2.5f;
constexpr float kTightStartRoom = 1.8f;
constexpr float kPlayerRoom = 7.5f;
constexpr float kBotRoom = 5.2f;
constexpr float kLineStep = 3.7f;   // along each axis, between neighbours on a line of starts
constexpr float kLineFirst = 1.45f; // steps from the player to its neighbours on the line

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

// A ring sector between two radii and two angles: convex while it spans less than half a turn.
FloorPiece Sector(float inner, float outer, float fromDegrees, float toDegrees) {
    return Piece({Polar(inner, fromDegrees), Polar(outer, fromDegrees), Polar(outer, toDegrees),
                  Polar(inner, toDegrees)});
}

// The floors that shrink: a core that stays and tiles that fall, each with its place in the fall order
// and its timer (seconds after play begins until it sinks; it warns three seconds before).
struct Shrinking {
    std::vector<FloorPiece> core;
    std::vector<content::PlatformTile> tiles;
};

// Where tiles overlap the core or one another (a ring tile's straight edge across the core's finer ones, a
// bridge's ends under the islands it joins), level tops would fight for the same pixels: tiles sit a touch
// below the core, and pieces `under` others lower still. No fighter feels 2 cm.
constexpr float kTileSink = 0.02f;

void AddTile(Shrinking& layout, FloorPiece piece, int destroyTime, int under = 1) {
    piece.top -= kTileSink * static_cast<float>(under);
    content::PlatformTile tile;
    tile.index = static_cast<int>(layout.tiles.size());
    tile.order = tile.index;
    tile.destroyTime = destroyTime;
    tile.piece = std::move(piece);
    layout.tiles.push_back(std::move(tile));
}

// The first tile warns 12 seconds into play, once the lobby has spread out.
constexpr int kFirstFall = 15;

Shrinking ShrinkingFloor(ArenaShape shape, float r) {
    Shrinking layout;
    // Opposite sides take turns, so no side of the arena is safe for long.
    constexpr int kTakeTurns[] = {0, 4, 2, 6, 1, 5, 3, 7};
    switch (shape) {
    case ArenaShape::Ring: {
        // Rings of tiles falling from the outside in, down to a thin ring round the hole.
        constexpr int kCoreSegments = 16;
        for (int i = 0; i < kCoreSegments; ++i) {
            layout.core.push_back(Sector(0.38f * r, 0.6f * r, 360.0f * static_cast<float>(i) / kCoreSegments,
                                         360.0f * static_cast<float>(i + 1) / kCoreSegments));
        }
        for (int band = 0; band < 2; ++band) {
            const float inner = band == 0 ? 0.8f * r : 0.6f * r;
            const float outer = band == 0 ? r : 0.8f * r;
            for (int k = 0; k < 8; ++k) {
                const float from = 45.0f * static_cast<float>(kTakeTurns[k]);
                const int time = band == 0 ? kFirstFall + 3 * k : kFirstFall + 27 + 4 * k;
                AddTile(layout, Sector(inner, outer, from, from + 45.0f), time);
            }
        }
        break;
    }
    case ArenaShape::Islands: {
        // A home island joined to four others by bridges: the far islands go first, then the bridges
        // from their far ends in, until only the home island is left. Small islands end fights fast, so
        // the first goes ten seconds after the other shapes' first tiles and the rest follow slowly.
        layout.core.push_back(Polygon({0, 0}, 0.42f * r, 16, 0.0f));
        constexpr int kArms[] = {0, 2, 1, 3};
        for (int k = 0; k < 4; ++k) {
            const glm::vec2 center = Polar(0.72f * r, 45.0f + 90.0f * static_cast<float>(kArms[k]));
            AddTile(layout, Polygon(center, 0.27f * r, 12, 0.0f), kFirstFall + 10 + 9 * k);
        }
        for (int half = 0; half < 2; ++half) {
            for (int k = 0; k < 4; ++k) {
                const glm::vec2 along =
                    glm::normalize(Polar(1.0f, 45.0f + 90.0f * static_cast<float>(kArms[k])));
                const float from = half == 0 ? 0.45f * r : 0.3f * r;
                const float to = half == 0 ? 0.6f * r : 0.45f * r;
                AddTile(layout, Rectangle(along * from, along * to, 0.09f * r),
                        kFirstFall + 46 + 12 * half + 3 * k, 2);
            }
        }
        break;
    }
    default: {
        // A cross whose arms fall from their tips in, down to the square where they meet.
        const float half = 0.32f * r;
        layout.core.push_back(Rectangle({-half, 0}, {half, 0}, half));
        constexpr float kArmDegrees[] = {0.0f, 180.0f, 90.0f, 270.0f};
        for (int part = 0; part < 2; ++part) {
            for (int k = 0; k < 4; ++k) {
                const glm::vec2 along = Polar(1.0f, kArmDegrees[k]);
                const float from = part == 0 ? 0.66f * r : half;
                const float to = part == 0 ? r : 0.66f * r;
                AddTile(layout, Rectangle(along * from, along * to, half), kFirstFall + 18 * part + 4 * k);
            }
        }
        break;
    }
    }
    return layout;
}

std::vector<FloorPiece> Floor(ArenaShape shape, float r) {
    std::vector<FloorPiece> floor;
    switch (shape) {
    case ArenaShape::Pair:
    case ArenaShape::Trio:
    case ArenaShape::Quad:
        break; // laid out with their regions (BuildRegions)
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
    case ArenaShape::Ring:
    case ArenaShape::Islands: {
        // Whole, as it is before anything falls.
        Shrinking layout = ShrinkingFloor(shape, r);
        floor = std::move(layout.core);
        for (content::PlatformTile& tile : layout.tiles) {
            floor.push_back(std::move(tile.piece));
        }
        break;
    }
    }
    return floor;
}

// Where fighters start: the player, then places for the bots in the order they are handed out, spread
// so that no one starts in another's stream.
struct Starts {
    glm::vec2 player;
    std::vector<glm::vec2> bots;
};

// Whether `point` is on the floor (on the part that never falls, with `core`) with room for a fighter around
// it.
bool GoodStart(const ArenaData& arena, bool core, const glm::vec2& point, float room) {
    const auto on = [&](const glm::vec2& p) { return core ? arena.IsOnCore(p) : arena.IsOnFloor(p); };
    if (!on(point)) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (!on(point + Polar(room, 45.0f * static_cast<float>(i)))) {
            return false;
        }
    }
    return true;
}

// The starts placed so far, the player's first: a new one must keep its distance from each and stay out of
// each one's opening stream, as each must stay out of its.
struct OpeningPlaces {
    explicit OpeningPlaces(const glm::vec2& player)
        : placed{player}
        , ranges{OpeningRange(0)} {}

    bool Clear(const glm::vec2& point, float range) const {
        for (size_t i = 0; i < placed.size(); ++i) {
            const float apart = glm::distance(point, placed[i]);
            if (apart < (i == 0 ? kPlayerRoom : kBotRoom) || InOpeningStream(placed[i], point, ranges[i]) ||
                InOpeningStream(point, placed[i], range)) {
                return false;
            }
        }
        return true;
    }
    void Add(const glm::vec2& point, float range) {
        placed.push_back(point);
        ranges.push_back(range);
    }

    std::vector<glm::vec2> placed;
    std::vector<float> ranges;
};

// Moves the designed starts the least it takes so that nobody starts in another's stream and nobody starts
// on top of another: the player keeps its place, each bot in slot order takes its designed place if that is
// clear of everyone placed before, else the nearest clear point of a fine grid.
// False, with `starts` unchanged, where some bot finds no clear place at all. `designedOnFloor`: the shape's
// own places are known to be good starts; others are checked like any point.
bool ClearOpeningStreams(const ArenaData& arena, float r, const std::vector<int>& kills, bool designedOnFloor,
                         float room, Starts& starts) {
    std::vector<glm::vec2> moved = starts.bots;
    // Checked as written to the file, to two decimals.
    OpeningPlaces taken(Round2(starts.player));
    for (size_t slot = 0; slot < starts.bots.size(); ++slot) {
        const glm::vec2 designed = Round2(starts.bots[slot]);
        const float range = OpeningRange(kills[slot]);
        glm::vec2 best = designed;
        // Where the design put a bot on the part that never falls, it stays there if it can; else it takes
        // the nearest clear place on a tile.
        const bool good = designedOnFloor || GoodStart(arena, false, designed, room);
        float bestDistance = good && taken.Clear(designed, range) ? 0.0f : std::numeric_limits<float>::max();
        for (const bool core : {arena.IsOnCore(designed), false}) {
            for (float x = -r; x <= r && bestDistance > 0.0f; x += 0.5f) {
                for (float z = -r; z <= r; z += 0.5f) {
                    const glm::vec2 point(x, z);
                    const float distance = glm::distance(point, designed);
                    if (distance < bestDistance && GoodStart(arena, core, point, room) &&
                        taken.Clear(point, range)) {
                        best = point;
                        bestDistance = distance;
                    }
                }
            }
            if (bestDistance < std::numeric_limits<float>::max()) {
                break;
            }
        }
        if (bestDistance == std::numeric_limits<float>::max()) {
            return false;
        }
        moved[slot] = best;
        taken.Add(best, range);
    }
    starts.bots = std::move(moved);
    return true;
}

// Where the shape's own places cannot be cleared: a line falling to the right through the player, bots on
// alternate sides. Everyone faces +z, and the stream leaves right of the centre, so along this line each
// fighter's water passes in front of the next one's back.
void LineStarts(const glm::vec2& along, Starts& starts) {
    for (size_t slot = 0; slot < starts.bots.size(); ++slot) {
        const float step = (static_cast<float>(slot / 2) + kLineFirst) * (slot % 2 == 0 ? 1.0f : -1.0f);
        starts.bots[slot] = starts.player + step * along;
    }
}

Starts StartPlaces(ArenaShape shape, float r, int bots) {
    Starts starts;
    const auto circle = [&](float radius, float firstDegrees, float stepDegrees) {
        for (int i = 0; i < bots; ++i) {
            starts.bots.push_back(Polar(radius, firstDegrees + stepDegrees * static_cast<float>(i)));
        }
    };
    switch (shape) {
    case ArenaShape::Pair:
    case ArenaShape::Trio:
    case ArenaShape::Quad:
        break; // placed with their regions (BuildRegions)
    case ArenaShape::Round:
    case ArenaShape::Octagon:
    case ArenaShape::Square:
        starts.player = {0, 0};
        circle(0.62f * r, 90.0f, 360.0f / static_cast<float>(bots));
        break;
    case ArenaShape::Ring: {
        // On the ring that stays, so nobody starts on a tile that falls. The player's neighbours on the ring
        // reach it first, so the seats go out from it on both sides in turn and the later, seasoned slots
        // start across the hole.
        const float middle = 0.49f * r;
        const float step = 360.0f / static_cast<float>(bots + 1);
        starts.player = Polar(middle, 270.0f);
        for (int i = 0; i < bots; ++i) {
            const int away = i / 2 + 1;
            starts.bots.push_back(
                Polar(middle, 270.0f + step * static_cast<float>(i % 2 == 0 ? away : -away)));
        }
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
        // The later, seasoned slots take the far places.
        starts.bots.assign(std::make_reverse_iterator(places.begin() + bots), places.rend());
        break;
    }
    case ArenaShape::Islands: {
        starts.player = {0, 0};
        std::vector<glm::vec2> places;
        for (int i = 0; i < 4; ++i) {
            places.push_back(Polar(0.72f * r, 45.0f + 90.0f * static_cast<float>(i)));
        }
        // The home island's bots near its rim (it reaches 0.42 of the radius): nearer the player, the
        // four of them would close on it together within the first seconds, from every side at once.
        for (int i = 0; i < 4; ++i) {
            places.push_back(Polar(0.38f * r, 90.0f * static_cast<float>(i)));
        }
        places.push_back(Polar(0.45f * r, 45.0f));
        // The later, seasoned slots take the far places.
        starts.bots.assign(std::make_reverse_iterator(places.begin() + bots), places.rend());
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

// Five patrol points over a tile (its middle and four toward its corners), or over a core piece.
void FivePoints(const FloorPiece& piece, std::vector<glm::vec3>& out) {
    glm::vec2 centre(0.0f);
    for (const glm::vec2& p : piece.outline) {
        centre += p / static_cast<float>(piece.outline.size());
    }
    out.push_back(Round2(glm::vec3(centre.x, kFighterHeight, centre.y)));
    const size_t n = piece.outline.size();
    for (size_t k = 0; k < 4; ++k) {
        const glm::vec2 toward = glm::mix(centre, piece.outline[k * n / 4], 0.55f);
        out.push_back(Round2(glm::vec3(toward.x, kFighterHeight, toward.y)));
    }
}

glm::vec2 Centre(const FloorPiece& piece) {
    glm::vec2 centre(0.0f);
    for (const glm::vec2& p : piece.outline) {
        centre += p / static_cast<float>(piece.outline.size());
    }
    return centre;
}

// The bots' patrol over a shrinking floor: points over the core first, then five over each tile with the
// tile that falls first at the end, so each warning takes away the points of the tile that gives it.
std::vector<glm::vec3> PatrolPoints(const Shrinking& layout) {
    std::vector<glm::vec3> points;
    for (const FloorPiece& piece : layout.core) {
        if (layout.core.size() >= 4) {
            const glm::vec2 centre = Centre(piece);
            points.push_back(Round2(glm::vec3(centre.x, kFighterHeight, centre.y)));
        } else {
            FivePoints(piece, points);
        }
    }
    for (auto tile = layout.tiles.rbegin(); tile != layout.tiles.rend(); ++tile) {
        FivePoints(tile->piece, points);
    }
    return points;
}

// ------------------------------------------------------------------------------------ arenas of regions

// An axis-aligned rectangle of floor, seen from above.
struct Box {
    glm::vec2 low;
    glm::vec2 high;

    glm::vec2 Centre() const { return (low + high) * 0.5f; }
    glm::vec2 Size() const { return high - low; }
    bool Holds(const glm::vec2& p, float margin) const {
        return p.x >= low.x + margin && p.x <= high.x - margin && p.y >= low.y + margin &&
               p.y <= high.y - margin;
    }
    FloorPiece Slab() const { return Piece({low, {high.x, low.y}, high, {low.x, high.y}}); }
};

// Platforms, one per region, and the bridges between them. A bridge is three quarters as wide as the side
// it meets and the gap short, so that from a gate at a bridge's mouth a bot walking straight reaches every
// wander point of the region across, and every wander point of its own region reaches the gate.
struct RegionPlan {
    std::vector<Box> platforms;
    struct Bridge {
        int from;
        int to;
        Box deck;
        glm::vec2 fromGate; // inside `from`, on the bridge's line
        glm::vec2 toGate;   // inside `to`
    };
    std::vector<Bridge> bridges;
};

constexpr float kGateDepth = 3.5f;     // how far inside its platform a gate sits
constexpr float kBridgeOverlap = 0.5f; // a bridge reaches onto the platforms it joins
constexpr float kRegionMargin = 3.0f;  // wander points and starts keep this far from a platform's edge
constexpr float kMarkerHeight = 12.0f; // a marker reaches from under the floor to over a grown fighter
constexpr float kGateClearance = 4.5f; // no other wander point within this of a gate

// A bridge between two platforms side by side along x (`alongX`) or along z, centred on `line`.
RegionPlan::Bridge Join(const RegionPlan& plan, int from, int to, bool alongX, float line, float width) {
    const Box& a = plan.platforms[static_cast<size_t>(from)];
    const Box& b = plan.platforms[static_cast<size_t>(to)];
    RegionPlan::Bridge bridge{from, to, {}, {}, {}};
    if (alongX) {
        const bool aLeft = a.high.x <= b.low.x;
        const float nearA = aLeft ? a.high.x : a.low.x;
        const float nearB = aLeft ? b.low.x : b.high.x;
        bridge.deck = {{std::min(nearA, nearB) - kBridgeOverlap, line - width * 0.5f},
                       {std::max(nearA, nearB) + kBridgeOverlap, line + width * 0.5f}};
        bridge.fromGate = {nearA + (aLeft ? -kGateDepth : kGateDepth), line};
        bridge.toGate = {nearB + (aLeft ? kGateDepth : -kGateDepth), line};
    } else {
        const bool aBelow = a.high.y <= b.low.y;
        const float nearA = aBelow ? a.high.y : a.low.y;
        const float nearB = aBelow ? b.low.y : b.high.y;
        bridge.deck = {{line - width * 0.5f, std::min(nearA, nearB) - kBridgeOverlap},
                       {line + width * 0.5f, std::max(nearA, nearB) + kBridgeOverlap}};
        bridge.fromGate = {line, nearA + (aBelow ? -kGateDepth : kGateDepth)};
        bridge.toGate = {line, nearB + (aBelow ? kGateDepth : -kGateDepth)};
    }
    return bridge;
}

RegionPlan PlanRegions(ArenaShape shape, float r) {
    RegionPlan plan;
    const float gap = 0.22f * r;
    switch (shape) {
    case ArenaShape::Pair: {
        // Two wide platforms side by side, on a bridge wide enough that a bot walks straight from its gate
        // to anywhere on the far platform.
        const float side = 1.1f * r;
        plan.platforms = {{{-gap * 0.5f - side, -side * 0.5f}, {-gap * 0.5f, side * 0.5f}},
                          {{gap * 0.5f, -side * 0.5f}, {gap * 0.5f + side, side * 0.5f}}};
        plan.bridges.push_back(Join(plan, 0, 1, true, 0.0f, 0.85f * side));
        break;
    }
    case ArenaShape::Trio: {
        // An L of three: the corner platform joined to one beside it and one behind it.
        const float side = 0.85f * r;
        const float near = gap * 0.5f;
        plan.platforms = {{{-near - side, -near - side}, {-near, -near}},
                          {{near, -near - side}, {near + side, -near}},
                          {{-near - side, near}, {-near, near + side}}};
        const float width = 0.75f * side;
        const float mid = near + side * 0.5f;
        plan.bridges.push_back(Join(plan, 0, 1, true, -mid, width));
        plan.bridges.push_back(Join(plan, 0, 2, false, -mid, width));
        break;
    }
    default: {
        // Four platforms round a square hole, each joined to its two neighbours.
        const float side = 0.78f * r;
        const float near = gap * 0.5f;
        plan.platforms = {{{-near - side, -near - side}, {-near, -near}},
                          {{near, -near - side}, {near + side, -near}},
                          {{near, near}, {near + side, near + side}},
                          {{-near - side, near}, {-near, near + side}}};
        const float width = 0.75f * side;
        const float mid = near + side * 0.5f;
        plan.bridges.push_back(Join(plan, 0, 1, true, -mid, width));
        plan.bridges.push_back(Join(plan, 1, 2, false, mid, width));
        plan.bridges.push_back(Join(plan, 2, 3, true, mid, width));
        plan.bridges.push_back(Join(plan, 3, 0, false, -mid, width));
        break;
    }
    }
    return plan;
}

// A grid over the platform well inside its edges. Being a grid over a rectangle, any of its x with any of
// its z is on the platform too: where the last bot is carried to.
std::vector<glm::vec3> RegionWanderPoints(const Box& platform) {
    std::vector<glm::vec3> points;
    const glm::vec2 inner = platform.Size() - glm::vec2(2.0f * kRegionMargin);
    const int columns = std::max(2, static_cast<int>(std::round(inner.x / 6.0f)) + 1);
    const int rows = std::max(2, static_cast<int>(std::round(inner.y / 6.0f)) + 1);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const glm::vec2 p =
                platform.low + glm::vec2(kRegionMargin) +
                inner * glm::vec2(static_cast<float>(column) / static_cast<float>(columns - 1),
                                  static_cast<float>(row) / static_cast<float>(rows - 1));
            points.push_back(Round2(glm::vec3(p.x, kFighterHeight, p.y)));
        }
    }
    return points;
}

// The bots per region: the player's own region gets no more than its share, the others the rest.
std::vector<int> ShareBots(int bots, int regions, int playerRegion) {
    std::vector<int> share(static_cast<size_t>(regions), 0);
    const int quiet = std::max(1, bots / regions);
    share[static_cast<size_t>(playerRegion)] = quiet;
    for (int left = bots - quiet, r = 0; left > 0; r = (r + 1) % regions) {
        if (r != playerRegion) {
            ++share[static_cast<size_t>(r)];
            --left;
        }
    }
    return share;
}

void BuildRegions(ArenaData& arena, int bots, const std::vector<int>& kills) {
    const RegionPlan plan = PlanRegions(arena.shape, arena.size);
    const int count = static_cast<int>(plan.platforms.size());
    const int playerRegion = arena.level % count;
    const std::vector<int> share = ShareBots(bots, count, playerRegion);

    arena.floor.clear();
    for (const RegionPlan::Bridge& bridge : plan.bridges) {
        arena.floor.push_back(bridge.deck.Slab());
    }
    arena.regions.assign(static_cast<size_t>(count), {});
    for (int r = 0; r < count; ++r) {
        const Box& platform = plan.platforms[static_cast<size_t>(r)];
        FloorPiece slab = platform.Slab();
        slab.region = r;
        arena.floor.push_back(std::move(slab));
        content::ArenaRegion& region = arena.regions[static_cast<size_t>(r)];
        // Stepped with the arena's look, so that levels far apart but alike in number do not share colours.
        const unsigned rgb =
            kRegionColours[static_cast<size_t>(arena.level * 3 % 8 + r) % kRegionColours.size()];
        region.colour = glm::mix(Hex(rgb), arena.theme.floor, 0.2f);
        region.wanderPoints = RegionWanderPoints(platform);
        const glm::vec2 centre = platform.Centre();
        region.markers.push_back({Round2(glm::vec3(centre.x, kFighterHeight, centre.y)),
                                  Round2(glm::vec3(platform.Size().x, kMarkerHeight, platform.Size().y))});
        region.botSpeed = arena.tuning.botSpeed;
        region.botWaterForce = arena.tuning.botWaterForce;
    }
    for (const RegionPlan::Bridge& bridge : plan.bridges) {
        arena.regions[static_cast<size_t>(bridge.from)].changeRegion.push_back(
            {Round2(glm::vec3(bridge.fromGate.x, kFighterHeight, bridge.fromGate.y)), bridge.to});
        arena.regions[static_cast<size_t>(bridge.to)].changeRegion.push_back(
            {Round2(glm::vec3(bridge.toGate.x, kFighterHeight, bridge.toGate.y)), bridge.from});
    }
    // A bot arriving at a plain wander point must not stand in a gate's volume as well.
    for (content::ArenaRegion& region : arena.regions) {
        std::erase_if(region.wanderPoints, [&](const glm::vec3& p) {
            return std::any_of(region.changeRegion.begin(), region.changeRegion.end(),
                               [&](const content::RegionGate& gate) {
                                   return glm::distance(glm::vec2(p.x, p.z),
                                                        glm::vec2(gate.at.x, gate.at.z)) < kGateClearance;
                               });
        });
    }

    // The player in the middle of its platform; each bot at the first place of its platform, going round
    // from the far side, that keeps it out of everyone's opening stream and off everyone's toes.
    const glm::vec2 player = Round2(plan.platforms[static_cast<size_t>(playerRegion)].Centre());
    arena.playerStart = glm::vec3(player.x, kFighterHeight, player.y);
    OpeningPlaces taken(player);
    size_t slot = 0;
    for (int r = 0; r < count; ++r) {
        const Box& platform = plan.platforms[static_cast<size_t>(r)];
        content::ArenaRegion& region = arena.regions[static_cast<size_t>(r)];
        for (int k = 0; k < share[static_cast<size_t>(r)]; ++k, ++slot) {
            const float range = OpeningRange(kills[slot]);
            glm::vec2 best(0.0f);
            bool found = false;
            // Rings out from the middle, and on each ring the places in a fixed order, so the design is
            // repeatable.
            const float reach = 0.5f * std::min(platform.Size().x, platform.Size().y) - kRegionMargin;
            for (float radius = 0.55f * reach; radius <= 1.5f * reach && !found; radius += 0.5f) {
                for (int step = 0; step < 48 && !found; ++step) {
                    const glm::vec2 point =
                        Round2(platform.Centre() + Polar(radius, 90.0f + 7.5f * static_cast<float>(step) +
                                                                     45.0f * static_cast<float>(k)));
                    if (platform.Holds(point, kRegionMargin) && taken.Clear(point, range)) {
                        best = point;
                        found = true;
                    }
                }
            }
            // A platform too crowded for the rings: any clear point of a fine grid over it.
            for (float x = platform.low.x + kRegionMargin; x <= platform.high.x - kRegionMargin && !found;
                 x += 0.5f) {
                for (float z = platform.low.y + kRegionMargin; z <= platform.high.y - kRegionMargin && !found;
                     z += 0.5f) {
                    const glm::vec2 point = Round2(glm::vec2(x, z));
                    if (taken.Clear(point, range)) {
                        best = point;
                        found = true;
                    }
                }
            }
            if (!found) {
                best = Round2(platform.Centre());
            }
            taken.Add(best, range);
            region.spawnPoints.push_back(glm::vec3(best.x, kFighterHeight, best.y));
            region.startingKills.push_back(kills[slot]);
        }
    }
    arena.FlattenRegions();
}

// Scenery afloat round the arena: each a little way out from the floor's edge in its direction, the kinds
// taking turns so that every arena has a few of each.
constexpr float kPropClearance = 4.5f;

void PlaceProps(ArenaData& arena) {
    constexpr content::PropKind kKinds[] = {content::PropKind::Buoy, content::PropKind::Ring,
                                            content::PropKind::Palm};
    const int count = 8 + arena.level % 5;
    for (int i = 0; i < count; ++i) {
        const float angle = 360.0f * (static_cast<float>(i) + 0.35f * static_cast<float>(arena.level % 3)) /
                            static_cast<float>(count);
        const glm::vec2 along = Polar(1.0f, angle);
        // Out along the direction to where the floor ends for good.
        float edge = 0.0f;
        for (float out = 0.0f; out < 120.0f; out += 0.5f) {
            if (arena.IsOnFloor(along * out)) {
                edge = out;
            }
        }
        const glm::vec2 at = along * (edge + kPropClearance + static_cast<float>((arena.level + i * 7) % 4));
        content::ArenaProp prop;
        prop.kind = kKinds[static_cast<size_t>(i + arena.level) % std::size(kKinds)];
        prop.at = Round2(glm::vec3(at.x, content::kSeaLevel, at.y));
        prop.yaw = Round2(static_cast<float>((arena.level * 37 + i * 53) % 360));
        prop.scale = Round2(0.9f + 0.1f * static_cast<float>((arena.level + i * 3) % 5));
        arena.props.push_back(prop);
    }
}

} // namespace

content::ArenaData GenerateArena(int level) {
    const auto band =
        std::find_if(kBands.begin(), kBands.end(), [&](const Band& b) { return level <= b.lastLevel; });
    const Band& rules = band == kBands.end() ? kBands.back() : *band;

    ArenaData arena;
    arena.level = level;
    const Design& design = level <= static_cast<int>(kFirstShapes.size())
                               ? kFirstShapes[static_cast<size_t>(level - 1)]
                               : kShapeCycle[static_cast<size_t>(level - 4) % kShapeCycle.size()];
    arena.shape = design.shape;
    arena.family = design.family;
    // Neighbouring levels differ a little in size so that no two feel the same.
    arena.size =
        rules.radius * RoomFor(arena.family, arena.shape) + static_cast<float>((level * 7) % 5 - 2) * 0.5f;
    const float r = arena.size;
    if (arena.family == content::ArenaFamily::Platforms) {
        Shrinking layout = ShrinkingFloor(arena.shape, r);
        arena.enemyPoints2 = PatrolPoints(layout);
        arena.floor = std::move(layout.core);
        arena.tiles = std::move(layout.tiles);
        // Fighters stand 1.5 wide at the start; the mesh keeps them a little off the edges.
        arena.navigation = {0.3f, 0.1f, 1.0f, 4.0f, 0.5f, 32};
        arena.agent = {arena.tuning.botSpeed, 30.0f, 360.0f, 1.5f, 0.5f};
    } else if (arena.family != content::ArenaFamily::Regions) {
        arena.floor = Floor(arena.shape, r);
    }
    arena.tuning.botWaterForce = BotWaterForceForLevel(level);
    // The look steps on by three each level and the pattern by one (by two every ninth level), so neighbours
    // never share either and levels alike in number (30, 60, 120, 180) do not share both.
    const Look& look = kLooks[static_cast<size_t>(level * 3) % kLooks.size()];
    arena.theme = {look.palette.floor, look.palette.rim, look.palette.sky, look.trim,
                   kPatterns[static_cast<size_t>(level + level / 9) % kPatterns.size()]};

    const int bots = LobbyFor(arena.shape, level, rules.bots);
    const float strength =
        Strength(StrengthTableFor(arena.family, arena.shape), level) * ShapeStrengthFor(arena.shape);
    std::vector<int> kills;
    for (int i = 0; i < bots; ++i) {
        // The later slots carry more, so a lobby mixes fresh and seasoned bots.
        const float share = static_cast<float>(i + 1) / static_cast<float>(bots);
        kills.push_back(static_cast<int>(std::floor(strength * share + 0.25f)));
    }
    if (arena.family == content::ArenaFamily::Regions) {
        BuildRegions(arena, bots, kills);
        arena.camera = Round2(arena.playerStart + kCameraOffset);
        for (size_t i = 0; i < arena.wanderPoints.size(); ++i) {
            (i % 2 == 0 ? arena.waterBoosterPoints : arena.speedBoosterPoints)
                .push_back(arena.wanderPoints[i]);
        }
        PlaceProps(arena);
        return arena;
    }
    Starts starts = StartPlaces(arena.shape, r, bots);
    // Steeper or flatter lines where the floor cuts the first short.
    const glm::vec2 lines[] = {{kLineStep, -kLineStep}, {4.5f, -3.0f}, {3.0f, -4.5f}, {5.2f, -1.5f},
                               {4.2f, -4.2f},           {5.0f, -2.5f}, {2.6f, -5.0f}, {3.2f, -3.6f}};
    // Small islands leave room for a fighter only just: the last tries keep less of a margin to the edge.
    bool cleared = ClearOpeningStreams(arena, r, kills, true, kStartRoom, starts);
    for (const float room : {kStartRoom, kTightStartRoom}) {
        for (const glm::vec2& along : lines) {
            Starts line = starts;
            LineStarts(along, line);
            if (!cleared && ClearOpeningStreams(arena, r, kills, false, room, line)) {
                starts = line;
                cleared = true;
            }
        }
    }
    arena.playerStart = Round2(glm::vec3(starts.player.x, kFighterHeight, starts.player.y));
    arena.camera = Round2(arena.playerStart + kCameraOffset);
    for (int i = 0; i < bots; ++i) {
        const glm::vec2 place = starts.bots[static_cast<size_t>(i)];
        arena.spawnPoints.push_back(Round2(glm::vec3(place.x, kFighterHeight, place.y)));
        arena.startingKills.push_back(kills[static_cast<size_t>(i)]);
    }
    arena.wanderPoints = WanderPoints(arena, r, starts);
    for (size_t i = 0; i < arena.wanderPoints.size(); ++i) {
        (i % 2 == 0 ? arena.waterBoosterPoints : arena.speedBoosterPoints).push_back(arena.wanderPoints[i]);
    }
    PlaceProps(arena);
    return arena;
}

bool InOpeningStream(const glm::vec2& shooter, const glm::vec2& target, float range) {
    const glm::vec2 offset = target - shooter;
    // Anything level with the shooter or behind it is safe: the stream starts ahead of the muzzle.
    if (offset.y <= 0.0f || glm::length(offset) > range + kBodyRadius) {
        return false;
    }
    // The band the drops fly in, widened by the target's body and a drop, and by the drift as it goes.
    const float half = kStreamHalfWidth + kBodyRadius + kStreamSpread * offset.y;
    return std::abs(offset.x - kStreamSide) < half;
}

float OpeningRange(int kills) {
    const auto k = static_cast<float>(kills);
    return kBaseRange + kRangePerKill * k + kSizeRate * (kStartScale + kSizeRate * k);
}

} // namespace tools
