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
//     "theme": {"floor": "#RRGGBB", "rim": "#RRGGBB", "sky": "#RRGGBB"}
//   }
// A "platforms" arena's "floor" is its permanent core, and four more fields give what falls away:
//     "tiles": [{"index": 0, "order": 0, "destroyTime": 15, "outline": [[x, z], ...], "top": 0,
//                "thickness": 2}, ...],     order: 0 falls first; destroyTime never drops as order rises
//     "enemyPoints2": [[x, y, z], ...],     points over the core, then five over each tile, the tile that
//                                           falls first last (each warning takes the last five away)
//     "navigation": {"cellSize", "cellHeight", "agentRadius", "agentHeight", "agentMaxClimb", "tileCells"},
//     "agent": {"speed", "acceleration", "angularSpeed", "stoppingDistance", "patrolWait"}
// Other families must not carry them.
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

enum class ArenaFamily : uint8_t { Plain, Regions, Platforms };
enum class ArenaShape : uint8_t { Round, Square, Octagon, Cross, Ring, Islands };

std::string_view ToString(ArenaFamily family);
std::string_view ToString(ArenaShape shape);

// True when (x, z) lies inside a convex, counter-clockwise outline (its edge included).
bool InsideOutline(const std::vector<glm::vec2>& outline, const glm::vec2& point);

// A convex slab of floor: the outline (x, z, counter-clockwise seen from above) extruded from
// top - thickness up to top.
struct FloorPiece {
    std::vector<glm::vec2> outline;
    float top = 0.0f;
    float thickness = 2.0f;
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
    ArenaTuning tuning;
    ArenaTheme theme;

    int botCount() const { return static_cast<int>(spawnPoints.size()); }
    // True when (x, z) lies on some floor piece or tile.
    bool IsOnFloor(const glm::vec2& point) const;
    // True when (x, z) lies on some piece of the permanent floor.
    bool IsOnCore(const glm::vec2& point) const;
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
