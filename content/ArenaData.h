// content/ArenaData.h: one arena as data (assets/arenas/NNN.json), loaded and checked once into an
// ArenaData or a list of errors that name the file, the field and the problem.
//
// The file:
//   {
//     "level": 17, "family": "plain", "shape": "octagon", "size": 26,
//     "floor": [{"outline": [[x, z], ...], "top": 0, "thickness": 2}, ...],   convex pieces, may overlap
//     "playerStart": [x, y, z], "camera": [x, y, z],
//     "spawnPoints": [[x, y, z], ...],          one per bot slot
//     "startingKills": [0, 0, 1, ...],          one per bot slot, 0 or more
//     "wanderPoints": [[x, y, z], ...],         at least one
//     "waterBoosterPoints": [[x, y, z], ...], "speedBoosterPoints": [[x, y, z], ...],
//     "tuning": {"firstSpeed": 8, "playerSpeed": 8, "botSpeed": 8, "botViewRadius": 15, "botViewAngle": 45,
//                "botWaterForce": 150},
//     "theme": {"floor": "#RRGGBB", "rim": "#RRGGBB", "sky": "#RRGGBB", "trim": "#RRGGBB",
//               "pattern": "plain" | "stripes" | "checks"},
//     "props": [{"kind": "buoy" | "palm" | "ring", "at": [x, y, z], "yaw": 30, "scale": 1.2}, ...]
//   }
// Props only dress the scene (they have no body and stand off the floor); the floor's pattern and the trim
// along its edges are drawn on its top.
// A "platforms" arena's "floor" is its permanent core, and four more fields give what falls away:
//     "tiles": [{"index": 0, "order": 0, "destroyTime": 15, "outline": [[x, z], ...], "top": 0,
//                "thickness": 2}, ...],     order: 0 falls first; destroyTime never drops as order rises
//     "enemyPoints2": [[x, y, z], ...],     points over the core, then five over each tile, the tile that
//                                           falls first last (each warning takes the last five away)
//     "navigation": {"cellSize", "cellHeight", "agentRadius", "agentHeight", "agentMaxClimb", "tileCells"},
//     "agent": {"speed", "acceleration", "angularSpeed", "stoppingDistance", "patrolWait"}
// Other families must not carry them.
// A "regions" arena is divided into regions. It lists its bots and wander points per region instead of
// "spawnPoints", "startingKills" and "wanderPoints", its "floor" holds what joins the regions (bridges),
// and its "tuning" leaves the bots' speed and water to each region's "bot":
//     "regions": [{"colour": "#RRGGBB",
//                  "floor": [{"outline", "top", "thickness"}, ...],   the region's own slabs
//                  "spawnPoints": [[x, y, z], ...], "startingKills": [0, ...],   its bots, in slot order
//                  "wanderPoints": [[x, y, z], ...],
//                  "changeRegion": [{"at": [x, y, z], "nextRegionID": 1}, ...],   wander points that lead on
//                  "markers": [{"centre": [x, y, z], "size": [x, y, z]}, ...],    the region's trigger boxes
//                  "bot": {"speed": 8, "waterForce": 150}}, ...]
// A region's slots follow those of the regions before it. Any x of a region's wander points with any z of
// them must lie on its floor (the last bot is carried to such a pair), and the player must start inside a
// marker of the region it stands in, unless that is region 0.
// Every field is required; numbers must be finite. Errors read like
//   arena 017: field "spawnPoints"[3]: expected [x, y, z]
#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// The height of the sea the arenas float on, well under the height a fighter is out at.
inline constexpr float kSeaLevel = -5.0f;

enum class ArenaFamily : uint8_t { Plain, Regions, Platforms };
enum class ArenaShape : uint8_t { Round, Square, Octagon, Cross, Ring, Islands, Pair, Trio, Quad };
enum class FloorPattern : uint8_t { Plain, Stripes, Checks };
enum class PropKind : uint8_t { Buoy, Palm, Ring };

std::string_view ToString(ArenaFamily family);
std::string_view ToString(ArenaShape shape);
std::string_view ToString(FloorPattern pattern);
std::string_view ToString(PropKind kind);

// True when (x, z) lies inside a convex, counter-clockwise outline (its edge included).
bool InsideOutline(const std::vector<glm::vec2>& outline, const glm::vec2& point);

// A convex slab of floor: the outline (x, z, counter-clockwise seen from above) extruded from
// top - thickness up to top.
struct FloorPiece {
    std::vector<glm::vec2> outline;
    float top = 0.0f;
    float thickness = 2.0f;
    // The region the piece belongs to in a regions arena; -1 for what joins regions and in other arenas.
    int region = -1;
};

// A wander point of a region that sends the bots heading for it on into region nextRegionID.
struct RegionGate {
    glm::vec3 at{0.0f};
    int nextRegionID = 0;
};

// An axis-aligned trigger box: a fighter entering it is in the box's region.
struct RegionMarker {
    glm::vec3 centre{0.0f};
    glm::vec3 size{1.0f};

    bool Contains(const glm::vec3& point) const;
};

// One region of a regions arena. Its floor pieces are the arena's pieces tagged with its index.
struct ArenaRegion {
    glm::vec3 colour{0.5f};
    std::vector<glm::vec3> spawnPoints;
    std::vector<int> startingKills;
    std::vector<glm::vec3> wanderPoints;
    std::vector<RegionGate> changeRegion;
    std::vector<RegionMarker> markers;
    // The region's bot template: its walking speed and the push of one drop.
    float botSpeed = 8.0f;
    float botWaterForce = 150.0f;

    // Every wander point of the region, the gates last: the list its bots draw from.
    std::vector<glm::vec3> AllWanderPoints() const;
};

// A floor tile that warns, sinks and goes: `destroyTime` seconds after play begins it starts to sink.
struct PlatformTile {
    int index = 0;
    int order = 0;
    int destroyTime = 15;
    FloorPiece piece;
};

// The walkable mesh the bots of a platforms arena plan their paths on.
struct ArenaNavigation {
    float cellSize = 0.3f;
    float cellHeight = 0.1f;
    float agentRadius = 1.0f;
    float agentHeight = 6.0f;
    float agentMaxClimb = 0.5f;
    int tileCells = 32;
};

// How those bots walk their paths.
struct ArenaAgent {
    float speed = 8.0f;
    float acceleration = 24.0f;
    float angularSpeed = 360.0f;
    float stoppingDistance = 1.5f;
    float patrolWait = 0.5f;
};

struct ArenaTuning {
    float firstSpeed = 8.0f;
    float playerSpeed = 8.0f;
    float botSpeed = 8.0f;
    float botViewRadius = 15.0f;
    float botViewAngle = 45.0f;
    // The push of one bot drop; the player's own gun keeps its scene value.
    float botWaterForce = 150.0f;
};

struct ArenaTheme {
    glm::vec3 floor{0.5f};
    glm::vec3 rim{0.3f};
    glm::vec3 sky{0.6f, 0.8f, 1.0f};
    // The band along the floor's top edges, and what is drawn on the floor's top.
    glm::vec3 trim{0.95f};
    FloorPattern pattern = FloorPattern::Plain;
};

// Scenery round the arena that does not change play: no body, off the floor.
struct ArenaProp {
    PropKind kind = PropKind::Buoy;
    glm::vec3 at{0.0f};
    float yaw = 0.0f; // degrees about the vertical
    float scale = 1.0f;
};

struct ArenaData {
    int level = 1;
    ArenaFamily family = ArenaFamily::Plain;
    ArenaShape shape = ArenaShape::Round;
    float size = 20.0f;
    std::vector<FloorPiece> floor;
    glm::vec3 playerStart{0.0f};
    glm::vec3 camera{0.0f};
    std::vector<glm::vec3> spawnPoints;
    std::vector<int> startingKills;
    std::vector<glm::vec3> wanderPoints;
    std::vector<glm::vec3> waterBoosterPoints;
    std::vector<glm::vec3> speedBoosterPoints;
    // Platforms arenas only.
    std::vector<PlatformTile> tiles;
    std::vector<glm::vec3> enemyPoints2;
    ArenaNavigation navigation;
    ArenaAgent agent;
    // Regions arenas only. Their spawnPoints, startingKills and wanderPoints above (gates included) are the
    // regions' in region order (filled at load, for everything that reads the arena as a whole), and their
    // tuning's bot speed and water are region 0's.
    std::vector<ArenaRegion> regions;
    ArenaTuning tuning;
    ArenaTheme theme;
    std::vector<ArenaProp> props;

    int botCount() const { return static_cast<int>(spawnPoints.size()); }
    // True when (x, z) lies on some floor piece or tile.
    bool IsOnFloor(const glm::vec2& point) const;
    // True when (x, z) lies on some piece of the permanent floor.
    bool IsOnCore(const glm::vec2& point) const;
    // True when (x, z) lies on a piece of region `region`'s own floor.
    bool IsOnRegion(int region, const glm::vec2& point) const;
    // The region of the floor piece under (x, z), -1 over what joins regions or off the floor.
    int RegionAt(const glm::vec2& point) const;
    // Fills the arena-wide lists from the regions (see above).
    void FlattenRegions();
};

struct ArenaLoad {
    std::optional<ArenaData> arena;
    std::vector<std::string> errors; // each names the arena, the field and the problem
};

// "arena 017" and "017.json" for level 17.
std::string ArenaLabel(int level);
std::string ArenaFileName(int level);

// Checks a parsed document; `level` is the number the file is loaded as.
ArenaLoad ReadArena(const nlohmann::json& document, int level);
// Reads and checks assets/arenas/NNN.json under `arenaDir`.
ArenaLoad LoadArena(const std::filesystem::path& arenaDir, int level);
// The canonical text of an arena file (what the generator writes and the check compares).
std::string WriteArena(const ArenaData& arena);

} // namespace content
