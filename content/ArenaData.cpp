// content/ArenaData.cpp: reading, checking and writing arena files.
#include "content/ArenaData.h"

#include "engine/json_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <sstream>

namespace content {

namespace {

using Json = nlohmann::json;

// The cap on spawn points. ReadArena holds a plain or platforms arena's one list against it, and
// CheckRegions holds the sum over all regions against it, so nine regions' worth of bots cannot
// slip in one list at a time.
constexpr int kMaxBots = 9; // bot slots 0..8: the credit keys an arena clears at start name slots 1..8

// What a playable arena can hold. Far above any arena made (51 wander points, 16 floor pieces of 32
// corners, coordinates within 50), and low enough that a hostile file cannot stall the scene's build.
constexpr size_t kMostPoints = 256;
constexpr size_t kMostFloorPieces = 64;
constexpr size_t kMostOutlinePoints = 64;
// Bounds every coordinate in both directions: ReadVec3 and ReadVec2 accept -1000 to 1000, both
// ends included.
constexpr float kFarthest = 1000.0f;
// A file with more problems than this names the first ones and counts the rest.
constexpr size_t kMostErrors = 20;

// The names every family may use at the top level. ReadArena calls a key unknown when it is in
// none of kFields, kPlatformFields and kRegionsFields, so a new field must be added to one of them
// as well as being read.
const std::set<std::string> kFields = {"level",
                                       "family",
                                       "shape",
                                       "size",
                                       "floor",
                                       "playerStart",
                                       "camera",
                                       "spawnPoints",
                                       "startingKills",
                                       "wanderPoints",
                                       "waterBoosterPoints",
                                       "speedBoosterPoints",
                                       "tuning",
                                       "theme",
                                       "props"};
constexpr size_t kMostProps = 64;
// What a regions arena lists per region instead, and what only it carries.
const std::set<std::string> kPerRegionFields = {"spawnPoints", "startingKills", "wanderPoints"};
// Kept apart from kFields because the key passes the unknown-field test in every arena and is then
// refused by name when the family is not regions, which gives the designer a clearer message than
// "unknown field".
const std::set<std::string> kRegionsFields = {"regions"};
// The keys a region object may hold. ReadRegions reports a key outside this set, and asks for each
// of these as well, so a region must carry all eight.
const std::set<std::string> kRegionFields = {"colour",       "floor",        "spawnPoints", "startingKills",
                                             "wanderPoints", "changeRegion", "markers",     "bot"};
constexpr size_t kMostRegions = 8;
constexpr size_t kMostMarkers = 16;
// What only a platforms arena carries.
const std::set<std::string> kPlatformFields = {"tiles", "enemyPoints2", "navigation", "agent"};
const std::set<std::string> kTileFields = {"index", "order", "destroyTime", "outline", "top", "thickness"};
constexpr size_t kMostTiles = 48;
// Ties the length of "enemyPoints2" to the number of tiles. CheckEnemyPoints2 uses it both for the
// least count and to find which tile a point belongs to.
constexpr size_t kPointsPerTile = 5;
constexpr int kShortestTileTimer = 3;
constexpr int kLongestTileTimer = 3600;

// Puts a field name in quotes for an error path, so that a path reads like the file itself, as in
// "tiles"[2]."order".
std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Formats limits and values for messages. %g drops trailing zeros, so 1000.0 shows as 1000 and the
// float nearest 0.05 shows as 0.05, not with its long expansion.
std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Walks the document, collecting every problem instead of stopping at the first.
class Checker {
public:
    // Keeps a reference to the caller's list, not a copy, so the list must outlive the checker. In
    // ReadArena it is the errors member of the result being built, which is why the outcome can be
    // read straight from result.errors.
    Checker(int level, std::vector<std::string>& errors)
        : mLabel(ArenaLabel(level))
        , mErrors(errors) {}

    // Builds lines such as: arena 007: field "tiles"[2]."order": missing. Callers pass the whole
    // path from the top of the document, since the checker does not track where it is.
    void Error(const std::string& path, const std::string& problem) {
        Add(mLabel + ": field " + path + ": " + problem);
    }
    void FileError(const std::string& problem) { Add(mLabel + ": " + problem); }
    // Closes the list: the problems past the first kMostErrors are only counted.
    void Finish() {
        // With 25 problems the list ends up with the first 20 and a line saying "5 more problems".
        // That line is pushed directly, because Add would only count it once the list is full.
        if (mUntold > 0) {
            mErrors.push_back(mLabel + ": " + std::to_string(mUntold) + " more problems");
        }
    }

    // Looks up a required member. A null result means the absence has already been reported, so
    // callers just skip the field, or mark their entry as bad, without a second error. The pointer
    // leads into the document and lasts only as long as the document does.
    const Json* Member(const Json& object, std::string_view name, const std::string& path) {
        const auto found = object.find(std::string(name));
        if (found == object.end()) {
            Error(path, "missing");
            return nullptr;
        }
        return &*found;
    }

    // Leaves `out` alone when the value is not a finite number, so the target keeps whatever it
    // held before.
    bool ReadNumber(const Json& value, const std::string& path, float& out) {
        if (!value.is_number()) {
            Error(path, "expected a number, got " + engine::JsonExcerpt(value));
            return false;
        }
        // Checked as the float the game uses: 1e39 is a finite double but an infinite float.
        const auto number = static_cast<float>(value.get<double>());
        if (!std::isfinite(number)) {
            Error(path, "expected a finite number");
            return false;
        }
        out = number;
        return true;
    }
    // A number within [lowest, highest]; with `above` the lowest itself is not allowed.
    bool ReadInRange(const Json& value, const std::string& path, float lowest, float highest, bool above,
                     float& out) {
        // ReadNumber has written `out` by the time the range is tested, so an out-of-range value
        // is stored even though the result is false. Callers must go by the return value or by the
        // error list, not by what `out` holds.
        if (!ReadNumber(value, path, out)) {
            return false;
        }
        // With `above`, everything at or below the lowest is caught here, so 0 and -1 both get
        // "must be > 0". Without it, only the test below applies and the lowest value passes.
        if (above && out <= lowest) {
            Error(path, "must be > " + Number(lowest) + ", got " + Number(out));
            return false;
        }
        if (out < lowest || out > highest) {
            Error(path,
                  "must be between " + Number(lowest) + " and " + Number(highest) + ", got " + Number(out));
            return false;
        }
        return true;
    }
    bool ReadPositive(const Json& value, const std::string& path, float highest, float& out) {
        return ReadInRange(value, path, 0.0f, highest, true, out);
    }
    // Goes by how the number is written in the JSON: 3 is accepted, while 3.0 is parsed as a
    // floating-point number and refused even though its value is whole.
    bool ReadInt(const Json& value, const std::string& path, int& out) {
        if (!value.is_number_integer()) {
            Error(path, "expected a whole number, got " + engine::JsonExcerpt(value));
            return false;
        }
        const auto number = value.get<int64_t>();
        // A bound well inside int, so that the narrowing cast below keeps the value. Tighter
        // limits, such as those on a tile's order, are the caller's job.
        if (number < -1000000 || number > 1000000) {
            Error(path, "out of range, got " + engine::JsonExcerpt(value));
            return false;
        }
        out = static_cast<int>(number);
        return true;
    }
    // The shape of the value is tested as a whole first, so a wrong length or a text among the
    // numbers gives one message. The coordinates are then read in turn, and the first one out of
    // range ends the reading with `out` partly filled.
    bool ReadVec3(const Json& value, const std::string& path, glm::vec3& out) {
        if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
            !value[2].is_number()) {
            Error(path, "expected [x, y, z]");
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            if (!ReadInRange(value[static_cast<size_t>(i)], path + "[" + std::to_string(i) + "]", -kFarthest,
                             kFarthest, false, out[i])) {
                return false;
            }
        }
        return true;
    }
    // For points on the ground plane. The second number of the file is a z, but it is held in the
    // vector's y, and the outline and floor tests all follow that: they are passed {p.x, p.z}.
    bool ReadVec2(const Json& value, const std::string& path, glm::vec2& out) {
        if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
            Error(path, "expected [x, z]");
            return false;
        }
        return ReadInRange(value[0], path + "[0]", -kFarthest, kFarthest, false, out.x) &&
               ReadInRange(value[1], path + "[1]", -kFarthest, kFarthest, false, out.y);
    }
    void ReadPoints(const Json& value, const std::string& path, size_t minimum, std::vector<glm::vec3>& out) {
        if (!value.is_array()) {
            Error(path, "expected a list of [x, y, z]");
            return;
        }
        // Too few points is reported without stopping, so that faults in the points that are there
        // get named in the same run. A minimum of 0 lets the list be empty, as a region's lists
        // may be.
        if (value.size() < minimum) {
            Error(path, "needs at least " + std::to_string(minimum) + " point" + (minimum == 1 ? "" : "s") +
                            ", got " + std::to_string(value.size()));
        }
        // Too many points does stop the reading, so an oversized list costs one message and not
        // one for each entry.
        if (value.size() > kMostPoints) {
            Error(path,
                  "at most " + std::to_string(kMostPoints) + " points, got " + std::to_string(value.size()));
            return;
        }
        for (size_t i = 0; i < value.size(); ++i) {
            glm::vec3 point;
            // A point that cannot be read is left out, so `out` may be shorter than the list and
            // its positions may shift. Code that relies on positions must first compare the two
            // sizes, as ReadArena does for "enemyPoints2".
            if (ReadVec3(value[i], path + "[" + std::to_string(i) + "]", point)) {
                out.push_back(point);
            }
        }
    }
    bool ReadColour(const Json& value, const std::string& path, glm::vec3& out) {
        unsigned rgb = 0;
        char tail = 0;
        const std::string text = value.is_string() ? value.get<std::string>() : std::string();
        // The %c is there to catch what follows the digits. For "#12G456" the %6x stops after 12
        // and %c takes the G, so sscanf returns 2 and not 1, and the colour is refused. A value
        // that is not a string became an empty text above and fails the length test.
        if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%6x%c", &rgb, &tail) != 1) {
            Error(path, "expected a colour \"#RRGGBB\", got " + engine::JsonExcerpt(value));
            return false;
        }
        // Splits the number into its three bytes and scales each to 0..1: "#FF8000" gives 255, 128
        // and 0, so about (1.0, 0.502, 0.0). HexColour does the reverse when writing.
        out = glm::vec3(static_cast<float>((rgb >> 16) & 0xFF), static_cast<float>((rgb >> 8) & 0xFF),
                        static_cast<float>(rgb & 0xFF)) /
              255.0f;
        return true;
    }

private:
    void Add(std::string error) {
        // The first kMostErrors problems are kept in the order they were found, and later ones
        // only raise the count. The list is therefore empty exactly when no problem was reported,
        // which ReadArena relies on.
        if (mErrors.size() < kMostErrors) {
            mErrors.push_back(std::move(error));
        } else {
            ++mUntold;
        }
    }

    std::string mLabel;
    std::vector<std::string>& mErrors;
    size_t mUntold = 0;
};

// Tests that the outline turns left at each corner, using the cross product of the two edges that
// meet there. For (0,0), (4,0), (4,4) the turn is 4*4 - 0*0 = 16. The same square listed the other
// way round gives negative turns.
bool IsConvexCounterClockwise(const std::vector<glm::vec2>& outline) {
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = outline[i];
        const glm::vec2 b = outline[(i + 1) % n];
        const glm::vec2 c = outline[(i + 2) % n];
        const float turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // Zero is refused too: it means three points in a line or a repeated point.
        if (turn <= 0.0f) {
            return false;
        }
    }
    return true;
}

} // namespace

// A point is inside when it lies to the left of every edge, so this holds only for convex,
// counter-clockwise outlines, which ReadPiece demands. For the edge (0,0) to (4,0), the point
// (1,2) gives 8 and stays in, while (1,-1) gives -4 and is out. A point exactly on an edge gives 0
// and counts as inside. An outline without points would contain everything.
bool InsideOutline(const std::vector<glm::vec2>& outline, const glm::vec2& p) {
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = outline[i];
        const glm::vec2 b = outline[(i + 1) % n];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0.0f) {
            return false;
        }
    }
    return true;
}

namespace {

// Matches the text against ToString of each listed value, so the names read are the same ones
// WriteArena writes. A new enumerator needs both a case in its ToString and a place in the
// caller's array. `out` is untouched when nothing matches.
template <class Enum, size_t N>
bool ReadEnum(Checker& check, const Json& value, const std::string& path, const std::array<Enum, N>& all,
              Enum& out) {
    if (value.is_string()) {
        for (const Enum candidate : all) {
            if (value.get<std::string>() == ToString(candidate)) {
                out = candidate;
                return true;
            }
        }
    }
    // Builds the list of choices from the same array that was searched, so the message cannot
    // drift from what is accepted.
    std::string choices;
    for (const Enum candidate : all) {
        choices += (choices.empty() ? "" : ", ") + Quoted(ToString(candidate));
    }
    check.Error(path, "expected one of " + choices + ", got " + engine::JsonExcerpt(value));
    return false;
}

// One convex slab's outline, top and thickness, from `entry` (already known to be an object).
bool ReadPiece(Checker& check, const Json& entry, const std::string& piecePath, FloorPiece& piece) {
    // One flag for the whole piece, but reading goes on after a fault so that a bad outline, top
    // and thickness are all reported together.
    bool ok = true;
    if (const Json* outline = check.Member(entry, "outline", piecePath + "." + Quoted("outline"))) {
        const std::string outlinePath = piecePath + "." + Quoted("outline");
        if (!outline->is_array() || outline->size() < 3) {
            check.Error(outlinePath, "expected at least 3 points [x, z]");
            ok = false;
        } else if (outline->size() > kMostOutlinePoints) {
            check.Error(outlinePath, "at most " + std::to_string(kMostOutlinePoints) + " points, got " +
                                         std::to_string(outline->size()));
            ok = false;
        } else {
            for (size_t k = 0; k < outline->size(); ++k) {
                glm::vec2 point;
                if (check.ReadVec2((*outline)[k], outlinePath + "[" + std::to_string(k) + "]", point)) {
                    piece.outline.push_back(point);
                } else {
                    ok = false;
                }
            }
            // At this point `ok` speaks for the outline alone, because the outline is read first.
            // The convexity test needs that: with a point missing it would judge a different
            // shape. Reading top or thickness earlier would make a fault there hide this check.
            if (ok && !IsConvexCounterClockwise(piece.outline)) {
                check.Error(outlinePath, "must be convex and counter-clockwise seen from above");
                ok = false;
            }
        }
    } else {
        ok = false;
    }
    if (const Json* top = check.Member(entry, "top", piecePath + "." + Quoted("top"))) {
        // With &= the read on the right always runs. Writing ok = ok && ... would skip it after an
        // earlier fault and leave this field's problem unreported.
        ok &= check.ReadInRange(*top, piecePath + "." + Quoted("top"), -100.0f, 100.0f, false, piece.top);
    } else {
        ok = false;
    }
    if (const Json* thickness = check.Member(entry, "thickness", piecePath + "." + Quoted("thickness"))) {
        ok &= check.ReadPositive(*thickness, piecePath + "." + Quoted("thickness"), 100.0f, piece.thickness);
    } else {
        ok = false;
    }
    return ok;
}

// The pieces of `value` into the arena's floor, tagged with `region`. `mayBeEmpty`: a regions arena's own
// "floor" only joins its regions, and regions need not be joined.
void ReadFloor(Checker& check, const Json& value, const std::string& path, int region, bool mayBeEmpty,
               ArenaData& arena) {
    // An empty list is accepted only when the caller says so. For a plain or platforms arena, and
    // for each region, a floor without pieces is an error.
    if (!value.is_array() || (value.empty() && !mayBeEmpty)) {
        check.Error(path, "expected a list of floor pieces");
        return;
    }
    // Counted over the whole arena: a regions arena's pieces are spread over its regions.
    if (arena.floor.size() + value.size() > kMostFloorPieces) {
        check.Error(path, "at most " + std::to_string(kMostFloorPieces) + " pieces in the arena, got " +
                              std::to_string(arena.floor.size() + value.size()));
        return;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string piecePath = path + "[" + std::to_string(i) + "]";
        const Json& entry = value[i];
        if (!entry.is_object()) {
            check.Error(piecePath, "expected {\"outline\", \"top\", \"thickness\"}");
            continue;
        }
        FloorPiece piece;
        piece.region = region;
        // Pieces with a fault are left out and the rest kept, so that later checks still have a
        // floor to test against. The error already noted is enough to refuse the arena.
        if (ReadPiece(check, entry, piecePath, piece)) {
            arena.floor.push_back(std::move(piece));
        }
    }
}

// The tiles: each a slab with its index, its place in the fall order and its timer. Returns false when a
// tile could not be read, so that the checks which need every tile are skipped.
bool ReadTiles(Checker& check, const Json& value, ArenaData& arena) {
    const std::string path = Quoted("tiles");
    if (!value.is_array() || value.empty()) {
        check.Error(path, "expected a list of tiles");
        return false;
    }
    if (value.size() > kMostTiles) {
        check.Error(path,
                    "at most " + std::to_string(kMostTiles) + " tiles, got " + std::to_string(value.size()));
        return false;
    }
    // Turns false as soon as one tile cannot be read, but the loop goes on through the others to
    // name their faults too.
    bool ok = true;
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string tilePath = path + "[" + std::to_string(i) + "]";
        const Json& entry = value[i];
        if (!entry.is_object()) {
            check.Error(tilePath, "expected {\"index\", \"order\", \"destroyTime\", \"outline\", \"top\", "
                                  "\"thickness\"}");
            ok = false;
            continue;
        }
        for (const auto& [key, unused] : entry.items()) {
            if (!kTileFields.count(key)) {
                check.Error(tilePath + "." + Quoted(key), "unknown field");
            }
        }
        PlatformTile tile;
        bool tileOk = ReadPiece(check, entry, tilePath, tile.piece);
        // Reads a required whole number and tests it against both limits, which are themselves
        // allowed. It returns false after exactly one message, whether the field is missing, of
        // the wrong type or out of range.
        const auto whole = [&](const char* name, int lowest, int highest, int& out) {
            const std::string fieldPath = tilePath + "." + Quoted(name);
            const Json* field = check.Member(entry, name, fieldPath);
            if (!field || !check.ReadInt(*field, fieldPath, out)) {
                return false;
            }
            if (out < lowest || out > highest) {
                check.Error(fieldPath, "must be between " + std::to_string(lowest) + " and " +
                                           std::to_string(highest) + ", got " + std::to_string(out));
                return false;
            }
            return true;
        };
        tileOk &= whole("index", 0, 1000, tile.index);
        // The order counts from 0, so with 6 tiles it runs from 0 to 5. Together with the test for
        // repeats further down, this means the orders use each place exactly once.
        tileOk &= whole("order", 0, static_cast<int>(value.size()) - 1, tile.order);
        // The warning comes 3 seconds before the sinking, so a shorter timer cannot be kept.
        tileOk &= whole("destroyTime", kShortestTileTimer, kLongestTileTimer, tile.destroyTime);
        if (tileOk) {
            arena.tiles.push_back(std::move(tile));
        }
        ok &= tileOk;
    }
    // The checks below need every tile: a skipped one would shift the positions named in messages
    // and leave a gap in the fall order.
    if (!ok) {
        return false;
    }
    // Tiles by their place in the fall order. All were read, so there are as many slots as list
    // entries and each order is a valid slot. The pointers lead into arena.tiles, which must not
    // grow while they are in use.
    std::vector<const PlatformTile*> byOrder(arena.tiles.size(), nullptr);
    std::set<int> indices;
    for (size_t i = 0; i < arena.tiles.size(); ++i) {
        const PlatformTile& tile = arena.tiles[i];
        const std::string tilePath = path + "[" + std::to_string(i) + "]";
        // insert reports through `second` whether the index was new, so the later of two equal
        // ones is named.
        if (!indices.insert(tile.index).second) {
            check.Error(tilePath + "." + Quoted("index"), "repeats " + std::to_string(tile.index));
            ok = false;
        }
        if (byOrder[static_cast<size_t>(tile.order)]) {
            check.Error(tilePath + "." + Quoted("order"), "repeats " + std::to_string(tile.order));
            ok = false;
        } else {
            byOrder[static_cast<size_t>(tile.order)] = &tile;
        }
    }
    // Past this point no order repeats, and as many distinct orders as slots means every slot is
    // filled. The loop below can then follow the pointers without testing for null.
    if (!ok) {
        return false;
    }
    // Each warning withdraws the last five points whichever tile gives it, so the tiles must warn in order.
    for (size_t k = 1; k < byOrder.size(); ++k) {
        // Equal times are accepted, and only a tile that would go before its predecessor is
        // refused. With times 30, 20 and 40 for orders 0, 1 and 2, the tile of order 1 is reported
        // with 20 < 30.
        if (byOrder[k]->destroyTime < byOrder[k - 1]->destroyTime) {
            // The distance from the start of arena.tiles gives back the tile's place in the file's
            // list, which is what the designer has to look up; its order may be a different
            // number.
            const size_t at = static_cast<size_t>(byOrder[k] - arena.tiles.data());
            check.Error(path + "[" + std::to_string(at) + "]." + Quoted("destroyTime"),
                        "falls before the tile of order " + std::to_string(k - 1) + " (" +
                            std::to_string(byOrder[k]->destroyTime) + " < " +
                            std::to_string(byOrder[k - 1]->destroyTime) + ")");
            ok = false;
        }
    }
    return ok;
}

// The ordered patrol points: any number over the core first, then five per tile in reverse fall order.
void CheckEnemyPoints2(Checker& check, const ArenaData& arena) {
    const std::string path = Quoted("enemyPoints2");
    // With 3 tiles this is 15, so at least 16 points are needed: one over the core and five for
    // each tile.
    const size_t perTiles = kPointsPerTile * arena.tiles.size();
    if (arena.enemyPoints2.size() < perTiles + 1) {
        check.Error(path, "needs " + std::to_string(kPointsPerTile) +
                              " points per tile and at least one over the "
                              "core (" +
                              std::to_string(perTiles + 1) + "), got " +
                              std::to_string(arena.enemyPoints2.size()));
        return;
    }
    // Whatever the tiles do not claim belongs to the core. With 3 tiles and 17 points that is 2,
    // so points 0 and 1 must be over the core and points 2 to 16 over tiles.
    const size_t core = arena.enemyPoints2.size() - perTiles;
    for (size_t i = 0; i < arena.enemyPoints2.size(); ++i) {
        const glm::vec3& p = arena.enemyPoints2[i];
        const std::string pointPath = path + "[" + std::to_string(i) + "]";
        if (i < core) {
            // IsOnCore looks at the fixed floor pieces only. A point over a tile would not do
            // here, since these points have to remain usable after the tiles have gone.
            if (!arena.IsOnCore({p.x, p.z})) {
                check.Error(pointPath, "is not over the core");
            }
            continue;
        }
        // The last five belong to the tile of order 0, the five before them to order 1, and so on.
        const int order = static_cast<int>(arena.tiles.size() - 1 - (i - core) / kPointsPerTile);
        const auto tile = std::find_if(arena.tiles.begin(), arena.tiles.end(),
                                       [&](const PlatformTile& t) { return t.order == order; });
        if (tile != arena.tiles.end() && !InsideOutline(tile->piece.outline, {p.x, p.z})) {
            check.Error(pointPath, "is not over the tile of order " + std::to_string(order));
        }
    }
}

// One row of a settings table: the key, its limits and where the number goes. The target points
// into the caller's structure, so ReadSettings writes straight into it. Each row is a required
// field.
struct NumberField {
    const char* name;
    float lowest;
    float highest;
    float* target;
    bool above = true; // the lowest itself is not allowed
};

// Reads an object of numbers from a table. `known` must hold every name in `fields`, or the same
// key would be both demanded and reported as unknown.
void ReadSettings(Checker& check, const Json& value, const std::string& path,
                  std::span<const NumberField> fields, const std::set<std::string>& known) {
    if (!value.is_object()) {
        check.Error(path, "expected an object");
        return;
    }
    for (const auto& [key, unused] : value.items()) {
        if (!known.count(key)) {
            check.Error(path + "." + Quoted(key), "unknown field");
        }
    }
    for (const NumberField& field : fields) {
        const std::string fieldPath = path + "." + Quoted(field.name);
        if (const Json* found = check.Member(value, field.name, fieldPath)) {
            check.ReadInRange(*found, fieldPath, field.lowest, field.highest, field.above, *field.target);
        }
    }
}

void ReadNavigation(Checker& check, const Json& value, ArenaNavigation& navigation) {
    // The table can only point at floats, so the whole number takes a detour through this local.
    // It starts from the value already in `navigation`, which is what remains when the key is
    // missing.
    float tileCells = static_cast<float>(navigation.tileCells);
    // Bounds far from the mesh builder's own limits, so a file cannot ask for a build that stalls the scene.
    const NumberField fields[] = {{"cellSize", 0.05f, 5.0f, &navigation.cellSize},
                                  {"cellHeight", 0.02f, 5.0f, &navigation.cellHeight},
                                  {"agentRadius", 0.0f, 10.0f, &navigation.agentRadius},
                                  {"agentHeight", 0.0f, 50.0f, &navigation.agentHeight},
                                  {"agentMaxClimb", 0.0f, 10.0f, &navigation.agentMaxClimb},
                                  {"tileCells", 7.0f, 256.0f, &tileCells}};
    ReadSettings(check, value, Quoted("navigation"), fields,
                 {"cellSize", "cellHeight", "agentRadius", "agentHeight", "agentMaxClimb", "tileCells"});
    // The table reads floats and would take 64.5, so wholeness is tested here. A value that is no
    // number was reported by ReadSettings already, hence the is_number test. The contains test
    // must come first, because indexing a const JSON object needs the key to exist.
    if (value.is_object() && value.contains("tileCells") && value["tileCells"].is_number() &&
        !value["tileCells"].is_number_integer()) {
        check.Error(Quoted("navigation") + "." + Quoted("tileCells"),
                    "expected a whole number, got " + engine::JsonExcerpt(value["tileCells"]));
    }
    navigation.tileCells = static_cast<int>(tileCells);
}

void ReadAgent(Checker& check, const Json& value, ArenaAgent& agent) {
    // patrolWait passes false for `above`, so a wait of exactly 0 is allowed. The other four use
    // the default and must be greater than 0.
    const NumberField fields[] = {{"speed", 0.0f, 100.0f, &agent.speed},
                                  {"acceleration", 0.0f, 1000.0f, &agent.acceleration},
                                  {"angularSpeed", 0.0f, 3600.0f, &agent.angularSpeed},
                                  {"stoppingDistance", 0.0f, 50.0f, &agent.stoppingDistance},
                                  {"patrolWait", 0.0f, 60.0f, &agent.patrolWait, false}};
    ReadSettings(check, value, Quoted("agent"), fields,
                 {"speed", "acceleration", "angularSpeed", "stoppingDistance", "patrolWait"});
}

// `regions`: a regions arena gives its bots' speed and water per region, so its tuning must not.
void ReadTuning(Checker& check, const Json& value, bool regions, ArenaTuning& tuning) {
    const std::string path = Quoted("tuning");
    if (!value.is_object()) {
        check.Error(path, "expected an object");
        return;
    }
    // Each above 0 and at most a few times what any arena uses, so an absurd push or speed cannot load.
    struct Field {
        const char* name;
        float highest;
        float* target;
    };
    const Field fields[] = {
        {"firstSpeed", 100.0f, &tuning.firstSpeed},     {"playerSpeed", 100.0f, &tuning.playerSpeed},
        {"botSpeed", 100.0f, &tuning.botSpeed},         {"botViewRadius", 200.0f, &tuning.botViewRadius},
        {"botViewAngle", 360.0f, &tuning.botViewAngle}, {"botWaterForce", 5000.0f, &tuning.botWaterForce}};
    for (const Field& field : fields) {
        const std::string fieldPath = path + "." + Quoted(field.name);
        // Recognises the two per-region fields by the address they write to, so this keeps working
        // if a key is renamed, but not if the field is pointed at another variable.
        const bool perRegion = field.target == &tuning.botSpeed || field.target == &tuning.botWaterForce;
        if (regions && perRegion) {
            // In a regions arena the key is refused when present and not missed when absent.
            // FlattenRegions fills both values later from the first region.
            if (value.contains(field.name)) {
                check.Error(fieldPath, "a regions arena sets it in each region's \"bot\"");
            }
        } else if (const Json* found = check.Member(value, field.name, fieldPath)) {
            check.ReadPositive(*found, fieldPath, field.highest, *field.target);
        }
    }
}

void ReadMarkers(Checker& check, const Json& value, const std::string& path, std::vector<RegionMarker>& out) {
    if (!value.is_array() || value.empty()) {
        check.Error(path, "expected a list of {\"centre\", \"size\"} (at least one)");
        return;
    }
    if (value.size() > kMostMarkers) {
        check.Error(path, "at most " + std::to_string(kMostMarkers) + " markers, got " +
                              std::to_string(value.size()));
        return;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string markerPath = path + "[" + std::to_string(i) + "]";
        const Json& entry = value[i];
        // Exactly two members, and these two: any extra key makes the size differ, so no separate
        // test for unknown fields is needed.
        if (!entry.is_object() || entry.size() != 2 || !entry.contains("centre") || !entry.contains("size")) {
            check.Error(markerPath, "expected {\"centre\": [x, y, z], \"size\": [x, y, z]}");
            continue;
        }
        RegionMarker marker;
        bool ok = check.ReadVec3(entry["centre"], markerPath + "." + Quoted("centre"), marker.centre) &&
                  check.ReadVec3(entry["size"], markerPath + "." + Quoted("size"), marker.size);
        // The sides are full lengths, and RegionMarker::Contains halves them. A side of 0 or less
        // would leave a box with no volume for a fighter to be in.
        if (ok && (marker.size.x <= 0.0f || marker.size.y <= 0.0f || marker.size.z <= 0.0f)) {
            check.Error(markerPath + "." + Quoted("size"), "every side must be > 0");
            ok = false;
        }
        if (ok) {
            out.push_back(marker);
        }
    }
}

// Unlike the markers, this list may be empty: a region need not lead anywhere. Only the type of
// nextRegionID is tested here, because the number of regions is not settled until all have been
// read; CheckRegions tests the range.
void ReadGates(Checker& check, const Json& value, const std::string& path, std::vector<RegionGate>& out) {
    if (!value.is_array()) {
        check.Error(path, "expected a list of {\"at\", \"nextRegionID\"}");
        return;
    }
    if (value.size() > kMostPoints) {
        check.Error(path, "at most " + std::to_string(kMostPoints) + " points, got " +
                              std::to_string(value.size()));
        return;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string gatePath = path + "[" + std::to_string(i) + "]";
        const Json& entry = value[i];
        if (!entry.is_object() || entry.size() != 2 || !entry.contains("at") ||
            !entry.contains("nextRegionID")) {
            check.Error(gatePath, "expected {\"at\": [x, y, z], \"nextRegionID\": n}");
            continue;
        }
        RegionGate gate;
        if (check.ReadVec3(entry["at"], gatePath + "." + Quoted("at"), gate.at) &&
            check.ReadInt(entry["nextRegionID"], gatePath + "." + Quoted("nextRegionID"),
                          gate.nextRegionID)) {
            out.push_back(gate);
        }
    }
}

// The regions' own fields; the checks across regions and against the floor come once all are read.
void ReadRegions(Checker& check, const Json& value, ArenaData& arena) {
    const std::string path = Quoted("regions");
    if (!value.is_array() || value.empty()) {
        check.Error(path, "expected a list of regions");
        return;
    }
    if (value.size() > kMostRegions) {
        check.Error(path, "at most " + std::to_string(kMostRegions) + " regions, got " +
                              std::to_string(value.size()));
        return;
    }
    for (size_t r = 0; r < value.size(); ++r) {
        const std::string regionPath = path + "[" + std::to_string(r) + "]";
        const Json& entry = value[r];
        ArenaRegion region;
        if (!entry.is_object()) {
            check.Error(regionPath, "expected a region object");
            // An empty region is stored in place of a broken entry, so that the position in
            // arena.regions stays the number used in the file, in the floor pieces' tags and in
            // nextRegionID.
            arena.regions.push_back(std::move(region));
            continue;
        }
        for (const auto& [key, unused] : entry.items()) {
            if (!kRegionFields.count(key)) {
                check.Error(regionPath + "." + Quoted(key), "unknown field");
            }
        }
        const auto member = [&](const char* name) {
            return check.Member(entry, name, regionPath + "." + Quoted(name));
        };
        const auto at = [&](const char* name) { return regionPath + "." + Quoted(name); };
        if (const Json* field = member("colour")) {
            check.ReadColour(*field, at("colour"), region.colour);
        }
        if (const Json* field = member("floor")) {
            // The pieces go into the arena's one floor list, tagged with this region's number; the
            // region itself keeps none. IsOnRegion and WriteArena find them again by that tag.
            ReadFloor(check, *field, at("floor"), static_cast<int>(r), false, arena);
        }
        if (const Json* field = member("spawnPoints")) {
            check.ReadPoints(*field, at("spawnPoints"), 0, region.spawnPoints);
        }
        if (const Json* field = member("startingKills")) {
            if (!field->is_array() || field->size() > kMostPoints) {
                check.Error(at("startingKills"), "expected a list of whole numbers, one per spawn point");
            } else {
                for (size_t i = 0; i < field->size(); ++i) {
                    const std::string killsPath = at("startingKills") + "[" + std::to_string(i) + "]";
                    int kills = 0;
                    if (check.ReadInt((*field)[i], killsPath, kills)) {
                        if (kills < 0) {
                            check.Error(killsPath, "must be 0 or more, got " + std::to_string(kills));
                        }
                        region.startingKills.push_back(kills);
                    }
                }
                // Compares against the list as it stands in the file and not against
                // region.spawnPoints, which is shorter when a point could not be read. A bad point
                // therefore does not cause a second, misleading message about the count.
                const Json* spawns = entry.contains("spawnPoints") ? &entry["spawnPoints"] : nullptr;
                if (spawns && spawns->is_array() && spawns->size() != field->size()) {
                    check.Error(at("startingKills"), "needs one entry per spawn point (" +
                                                         std::to_string(spawns->size()) + "), got " +
                                                         std::to_string(field->size()));
                }
            }
        }
        if (const Json* field = member("wanderPoints")) {
            check.ReadPoints(*field, at("wanderPoints"), 0, region.wanderPoints);
        }
        if (const Json* field = member("changeRegion")) {
            ReadGates(check, *field, at("changeRegion"), region.changeRegion);
        }
        // Either list may be empty by itself, since a gate is a place to walk to as well. Only
        // both being empty is an error, and it is tested on the file's lists so that unreadable
        // points are not taken for absent ones.
        if (entry.contains("wanderPoints") && entry.contains("changeRegion") &&
            entry["wanderPoints"].is_array() && entry["changeRegion"].is_array() &&
            entry["wanderPoints"].empty() && entry["changeRegion"].empty()) {
            check.Error(regionPath, "has no wander points: its bots would have nowhere to go");
        }
        if (const Json* field = member("markers")) {
            ReadMarkers(check, *field, at("markers"), region.markers);
        }
        if (const Json* field = member("bot")) {
            const NumberField fields[] = {{"speed", 0.0f, 100.0f, &region.botSpeed},
                                          {"waterForce", 0.0f, 5000.0f, &region.botWaterForce}};
            ReadSettings(check, *field, at("bot"), fields, {"speed", "waterForce"});
        }
        arena.regions.push_back(std::move(region));
    }
}

// What holds across the regions and against the floor: every region a bot can be sent to exists, the
// lobby fits its slots, everything stands on its own region's floor, and the transport lands on it.
void CheckRegions(Checker& check, const ArenaData& arena, bool playerStartRead) {
    const int count = static_cast<int>(arena.regions.size());
    const auto regionPath = [](size_t r, const char* field) {
        return Quoted("regions") + "[" + std::to_string(r) + "]." + Quoted(field);
    };
    size_t bots = 0;
    size_t wanderPoints = 0;
    for (size_t r = 0; r < arena.regions.size(); ++r) {
        const ArenaRegion& region = arena.regions[r];
        const int index = static_cast<int>(r);
        bots += region.spawnPoints.size();
        // Gates count as wander points, because AllWanderPoints joins the two and FlattenRegions
        // passes the joined lists on. Each list was limited by itself when read, so the total
        // needs its own test at the end.
        wanderPoints += region.wanderPoints.size() + region.changeRegion.size();
        // Without one readable piece, every point of this region would be reported as off its
        // floor. Its bots and wander points have been added to the totals before this, so those
        // limits still see them.
        if (std::none_of(arena.floor.begin(), arena.floor.end(),
                         [&](const FloorPiece& piece) { return piece.region == index; })) {
            continue; // its floor was already named as broken
        }
        for (size_t i = 0; i < region.spawnPoints.size(); ++i) {
            const glm::vec3& p = region.spawnPoints[i];
            if (!arena.IsOnRegion(index, {p.x, p.z})) {
                check.Error(regionPath(r, "spawnPoints") + "[" + std::to_string(i) + "]",
                            "is not over region " + std::to_string(r) + "'s floor");
            }
        }
        // The region's own points followed by its gates. In the pairing test below, with 3 wander
        // points and 2 gates, numbers 3 and 4 in a message mean the gates.
        const std::vector<glm::vec3> wander = region.AllWanderPoints();
        for (size_t i = 0; i < region.wanderPoints.size(); ++i) {
            const glm::vec3& p = region.wanderPoints[i];
            if (!arena.IsOnRegion(index, {p.x, p.z})) {
                check.Error(regionPath(r, "wanderPoints") + "[" + std::to_string(i) + "]",
                            "is not over region " + std::to_string(r) + "'s floor");
            }
        }
        for (size_t i = 0; i < region.changeRegion.size(); ++i) {
            const RegionGate& gate = region.changeRegion[i];
            const std::string gatePath = regionPath(r, "changeRegion") + "[" + std::to_string(i) + "]";
            if (gate.nextRegionID < 0 || gate.nextRegionID >= count) {
                check.Error(gatePath + "." + Quoted("nextRegionID"),
                            "names region " + std::to_string(gate.nextRegionID) + ", but the arena has " +
                                std::to_string(count) + " (0 to " + std::to_string(count - 1) + ")");
            }
            if (!arena.IsOnRegion(index, {gate.at.x, gate.at.z})) {
                check.Error(gatePath + "." + Quoted("at"),
                            "is not over region " + std::to_string(r) + "'s floor");
            }
        }
        // The last bot is carried to the x of one wander point and the z of another, drawn apart.
        bool reported = false;
        // Tries each x with each z, not just the points themselves. Wander points at (0,0) and
        // (10,10) can both be on an L-shaped floor while (10,0) is off it. The first bad pair ends
        // both loops, so a region gets one message and not one for each pair.
        for (size_t i = 0; i < wander.size() && !reported; ++i) {
            for (size_t j = 0; j < wander.size() && !reported; ++j) {
                if (!arena.IsOnRegion(index, {wander[i].x, wander[j].z})) {
                    check.Error(regionPath(r, "wanderPoints"),
                                "the x of point " + std::to_string(i) + " with the z of point " +
                                    std::to_string(j) +
                                    " is off the region's floor, where a bot carried there would fall");
                    reported = true;
                }
            }
        }
        for (size_t i = 0; i < region.markers.size(); ++i) {
            const glm::vec3& centre = region.markers[i].centre;
            // Tests the centre alone, and against the whole floor: a marker may reach past the
            // edge, and may be centred on a piece that joins regions.
            if (!arena.IsOnFloor({centre.x, centre.z})) {
                check.Error(regionPath(r, "markers") + "[" + std::to_string(i) + "]", "is outside the floor");
            }
        }
    }
    if (bots == 0 || bots > static_cast<size_t>(kMaxBots)) {
        check.Error(Quoted("regions"),
                    "needs 1 to " + std::to_string(kMaxBots) + " bots in all, got " + std::to_string(bots));
    }
    if (wanderPoints > kMostPoints) {
        check.Error(Quoted("regions"), "at most " + std::to_string(kMostPoints) +
                                           " wander points in all, got " + std::to_string(wanderPoints));
    }
    if (!playerStartRead) {
        return;
    }
    // The player's region starts as 0 and only a marker changes it.
    const glm::vec3& start = arena.playerStart;
    const int standsIn = arena.RegionAt({start.x, start.z});
    // RegionAt gives -1 on a joining piece, which needs no marker here, and region 0 is the
    // starting value anyway. Only a start in a later region depends on a marker to set the
    // player's region.
    if (standsIn > 0 && standsIn < count) {
        const auto& markers = arena.regions[static_cast<size_t>(standsIn)].markers;
        if (std::none_of(markers.begin(), markers.end(),
                         [&](const RegionMarker& marker) { return marker.Contains(start); })) {
            check.Error(Quoted("playerStart"), "stands in region " + std::to_string(standsIn) +
                                                   " but inside none of its markers, so the bots would "
                                                   "think the player is in region 0");
        }
    }
}

void ReadTheme(Checker& check, const Json& value, ArenaTheme& theme) {
    const std::string path = Quoted("theme");
    if (!value.is_object()) {
        check.Error(path, "expected an object");
        return;
    }
    for (const auto& [key, unused] : value.items()) {
        if (key != "floor" && key != "rim" && key != "sky" && key != "trim" && key != "pattern") {
            check.Error(path + "." + Quoted(key), "unknown field");
        }
    }
    const std::pair<const char*, glm::vec3*> fields[] = {
        {"floor", &theme.floor}, {"rim", &theme.rim}, {"sky", &theme.sky}, {"trim", &theme.trim}};
    // All four colours are required, and each is read whether or not the one before it was good.
    for (const auto& [name, target] : fields) {
        const std::string fieldPath = path + "." + Quoted(name);
        if (const Json* field = check.Member(value, name, fieldPath)) {
            check.ReadColour(*field, fieldPath, *target);
        }
    }
    const std::string patternPath = path + "." + Quoted("pattern");
    if (const Json* field = check.Member(value, "pattern", patternPath)) {
        constexpr std::array kPatterns = {FloorPattern::Plain, FloorPattern::Stripes, FloorPattern::Checks};
        ReadEnum(check, *field, patternPath, kPatterns, theme.pattern);
    }
}

void ReadProps(Checker& check, const Json& value, ArenaData& arena) {
    const std::string path = Quoted("props");
    if (!value.is_array()) {
        check.Error(path, "expected a list of props");
        return;
    }
    if (value.size() > kMostProps) {
        check.Error(path,
                    "at most " + std::to_string(kMostProps) + " props, got " + std::to_string(value.size()));
        return;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string propPath = path + "[" + std::to_string(i) + "]";
        const Json& entry = value[i];
        if (!entry.is_object()) {
            check.Error(propPath, "expected {\"kind\", \"at\", \"yaw\", \"scale\"}");
            continue;
        }
        // An unknown key does not stop the prop from being read, so faults in its real fields are
        // named in the same pass; the error alone is enough to refuse the arena.
        for (const auto& [key, unused] : entry.items()) {
            if (key != "kind" && key != "at" && key != "yaw" && key != "scale") {
                check.Error(propPath + "." + Quoted(key), "unknown field");
            }
        }
        ArenaProp prop;
        bool ok = true;
        // Looks up a required field of this prop and gives null, with the error noted, when it is
        // absent. Each block below then clears `ok` itself, because a prop is stored only when all
        // four fields were read.
        const auto field = [&](const char* name) {
            return check.Member(entry, name, propPath + "." + Quoted(name));
        };
        if (const Json* kind = field("kind")) {
            constexpr std::array kKinds = {PropKind::Buoy, PropKind::Palm, PropKind::Ring};
            ok &= ReadEnum(check, *kind, propPath + "." + Quoted("kind"), kKinds, prop.kind);
        } else {
            ok = false;
        }
        if (const Json* at = field("at")) {
            ok &= check.ReadVec3(*at, propPath + "." + Quoted("at"), prop.at);
        } else {
            ok = false;
        }
        if (const Json* yaw = field("yaw")) {
            ok &= check.ReadInRange(*yaw, propPath + "." + Quoted("yaw"), -360.0f, 360.0f, false, prop.yaw);
        } else {
            ok = false;
        }
        if (const Json* scale = field("scale")) {
            ok &= check.ReadPositive(*scale, propPath + "." + Quoted("scale"), 10.0f, prop.scale);
        } else {
            ok = false;
        }
        if (ok) {
            arena.props.push_back(prop);
        }
    }
}

// A float's shortest decimal, so 13.39f is written as 13.39 and not as its double expansion.
double Clean(float value) {
    char buffer[32];
    // One byte is held back for the terminator, which to_chars does not write and strtod needs.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    // Gives the double nearest to the short decimal. The JSON writer prints the shortest text for
    // a double, so 13.39 stays 13.39, and reading it and narrowing to float returns the value
    // started from.
    return std::strtod(buffer, nullptr);
}

Json Point(const glm::vec3& p) {
    return Json::array({Clean(p.x), Clean(p.y), Clean(p.z)});
}

std::string HexColour(const glm::vec3& c) {
    char buffer[16];
    const auto channel = [](float v) {
        // Clamped first so that a channel always fits two hex digits, then rounded and not cut
        // off. 128/255 times 255 may land just below 128, and cutting would turn 80 into 7F each
        // time a file is read and written.
        return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b));
    return buffer;
}

} // namespace

// These names are part of the file format: WriteArena writes them and ReadEnum compares against
// them, so changing one makes existing files unreadable.
std::string_view ToString(ArenaFamily family) {
    switch (family) {
    case ArenaFamily::Plain:
        return "plain";
    case ArenaFamily::Regions:
        return "regions";
    case ArenaFamily::Platforms:
        return "platforms";
    }
    // Reached only by a value outside the enumerators above. ReadEnum would not accept "?" when
    // reading it back.
    return "?";
}

std::string_view ToString(ArenaShape shape) {
    switch (shape) {
    case ArenaShape::Round:
        return "round";
    case ArenaShape::Square:
        return "square";
    case ArenaShape::Octagon:
        return "octagon";
    case ArenaShape::Cross:
        return "cross";
    case ArenaShape::Ring:
        return "ring";
    case ArenaShape::Islands:
        return "islands";
    case ArenaShape::Pair:
        return "pair";
    case ArenaShape::Trio:
        return "trio";
    case ArenaShape::Quad:
        return "quad";
    }
    return "?";
}

std::string_view ToString(FloorPattern pattern) {
    switch (pattern) {
    case FloorPattern::Plain:
        return "plain";
    case FloorPattern::Stripes:
        return "stripes";
    case FloorPattern::Checks:
        return "checks";
    }
    return "?";
}

std::string_view ToString(PropKind kind) {
    switch (kind) {
    case PropKind::Buoy:
        return "buoy";
    case PropKind::Palm:
        return "palm";
    case PropKind::Ring:
        return "ring";
    }
    return "?";
}

bool RegionMarker::Contains(const glm::vec3& point) const {
    // The size is the full side, so half of it is allowed each way, edges included. A marker at
    // the origin with size (10, 4, 10) holds x from -5 to 5 and y from -2 to 2; the height matters
    // as much as the ground position.
    const glm::vec3 offset = glm::abs(point - centre);
    return offset.x <= size.x * 0.5f && offset.y <= size.y * 0.5f && offset.z <= size.z * 0.5f;
}

// Returns a new list: the region's own points first, then the gates in file order. CheckRegions
// refers to points by their number in this list, so the order shows up in its messages.
std::vector<glm::vec3> ArenaRegion::AllWanderPoints() const {
    std::vector<glm::vec3> points = wanderPoints;
    for (const RegionGate& gate : changeRegion) {
        points.push_back(gate.at);
    }
    return points;
}

// Counts only pieces tagged with this region, so a point on a joining piece or on another region's
// floor is not on it, even where the floors touch.
bool ArenaData::IsOnRegion(int region, const glm::vec2& point) const {
    return std::any_of(floor.begin(), floor.end(), [&](const FloorPiece& piece) {
        return piece.region == region && InsideOutline(piece.outline, point);
    });
}

int ArenaData::RegionAt(const glm::vec2& point) const {
    for (const FloorPiece& piece : floor) {
        // Joining pieces carry -1 and are passed over. Where two regions share an edge, or
        // overlap, the piece that comes first in the floor list decides.
        if (piece.region >= 0 && InsideOutline(piece.outline, point)) {
            return piece.region;
        }
    }
    return -1;
}

void ArenaData::FlattenRegions() {
    // Plain and platforms arenas have their lists from the file already, and must not have them
    // cleared here.
    if (regions.empty()) {
        return;
    }
    // Cleared before filling, so calling this twice gives the same lists and not doubled ones.
    spawnPoints.clear();
    startingKills.clear();
    wanderPoints.clear();
    // Region 0's entries come first, then region 1's, and so on. With 3 bots in region 0 and 4 in
    // region 1, bots 3 to 6 belong to region 1. spawnPoints and startingKills are joined in the
    // same order, so entry i of one still goes with entry i of the other.
    for (const ArenaRegion& region : regions) {
        spawnPoints.insert(spawnPoints.end(), region.spawnPoints.begin(), region.spawnPoints.end());
        startingKills.insert(startingKills.end(), region.startingKills.begin(), region.startingKills.end());
        const std::vector<glm::vec3> all = region.AllWanderPoints();
        wanderPoints.insert(wanderPoints.end(), all.begin(), all.end());
    }
    // The arena has room for one speed and one force, so the first region's are used. The values
    // of the other regions stay available in `regions`.
    tuning.botSpeed = regions.front().botSpeed;
    tuning.botWaterForce = regions.front().botWaterForce;
}

// Every fixed piece counts, whatever its region tag, but no tiles. IsOnFloor adds those.
bool ArenaData::IsOnCore(const glm::vec2& point) const {
    return std::any_of(floor.begin(), floor.end(),
                       [&](const FloorPiece& piece) { return InsideOutline(piece.outline, point); });
}

bool ArenaData::IsOnFloor(const glm::vec2& point) const {
    return IsOnCore(point) || std::any_of(tiles.begin(), tiles.end(), [&](const PlatformTile& tile) {
               return InsideOutline(tile.piece.outline, point);
           });
}

std::string ArenaLabel(int level) {
    char buffer[32];
    // Pads to three digits, so level 7 gives "arena 007". Larger numbers are not cut: 1000 gives
    // "arena 1000".
    std::snprintf(buffer, sizeof buffer, "arena %03d", level);
    return buffer;
}

std::string ArenaFileName(int level) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%03d.json", level);
    return buffer;
}

ArenaLoad ReadArena(const Json& document, int level) {
    ArenaLoad result;
    Checker check(level, result.errors);
    if (!document.is_object()) {
        check.FileError("expected a JSON object at the top");
        return result;
    }
    for (const auto& [key, value] : document.items()) {
        // A key that belongs to another family passes here on purpose. The family is not known
        // yet, and the later branches refuse such keys with a message that says which family they
        // belong to.
        if (!kFields.count(key) && !kPlatformFields.count(key) && !kRegionsFields.count(key)) {
            check.Error(Quoted(key), "unknown field");
        }
    }
    ArenaData arena;
    const auto member = [&](const char* name) { return check.Member(document, name, Quoted(name)); };

    // The comparison runs only when the number could be read, so a missing or malformed level
    // gives one message and not two.
    if (const Json* value = member("level");
        value && check.ReadInt(*value, Quoted("level"), arena.level) && arena.level != level) {
        check.Error(Quoted("level"), "must be " + std::to_string(level) + " (the file's number), got " +
                                         std::to_string(arena.level));
    }
    if (const Json* value = member("family")) {
        constexpr std::array kFamilies = {ArenaFamily::Plain, ArenaFamily::Regions, ArenaFamily::Platforms};
        ReadEnum(check, *value, Quoted("family"), kFamilies, arena.family);
    }
    // Must follow the reading of the family, since it decides how the floor, the spawn lists and
    // the tuning below are read. A family that could not be read leaves the default in place.
    const bool regions = arena.family == ArenaFamily::Regions;
    if (const Json* value = member("shape")) {
        constexpr std::array kShapes = {ArenaShape::Round, ArenaShape::Square, ArenaShape::Octagon,
                                        ArenaShape::Cross, ArenaShape::Ring,   ArenaShape::Islands,
                                        ArenaShape::Pair,  ArenaShape::Trio,   ArenaShape::Quad};
        ReadEnum(check, *value, Quoted("shape"), kShapes, arena.shape);
    }
    if (const Json* value = member("size")) {
        check.ReadPositive(*value, Quoted("size"), 500.0f, arena.size);
    }
    if (const Json* value = member("floor")) {
        // The tag -1 marks floor that belongs to no region: all of it in a plain or platforms
        // arena, and only the joining pieces in a regions arena, where the list may be empty.
        ReadFloor(check, *value, Quoted("floor"), -1, regions, arena);
    }
    if (const Json* value = member("playerStart")) {
        check.ReadVec3(*value, Quoted("playerStart"), arena.playerStart);
    }
    if (const Json* value = member("camera")) {
        check.ReadVec3(*value, Quoted("camera"), arena.camera);
    }
    if (regions) {
        // Refused here and not ignored: FlattenRegions overwrites these three lists, so values
        // given at the top level would vanish without a word.
        for (const std::string& name : kPerRegionFields) {
            if (document.contains(name)) {
                check.Error(Quoted(name), "a regions arena lists it in each of its regions");
            }
        }
        if (const Json* value = member("regions")) {
            ReadRegions(check, *value, arena);
        }
    } else if (document.contains("regions")) {
        check.Error(Quoted("regions"), "only a regions arena has regions");
    }
    if (regions) {
        // Listed per region, read above.
    } else if (const Json* value = member("spawnPoints")) {
        check.ReadPoints(*value, Quoted("spawnPoints"), 1, arena.spawnPoints);
        // ReadPoints allows up to 256 entries because it serves all kinds of points, so the much
        // lower limit on bots needs this test of its own.
        if (value->is_array() && value->size() > kMaxBots) {
            check.Error(Quoted("spawnPoints"), "at most " + std::to_string(kMaxBots) + " bots, got " +
                                                   std::to_string(value->size()));
        }
    }
    if (regions) {
        // Listed per region, read above.
    } else if (const Json* value = member("startingKills")) {
        if (!value->is_array()) {
            check.Error(Quoted("startingKills"), "expected a list of whole numbers");
        } else if (value->size() > kMostPoints) {
            check.Error(Quoted("startingKills"), "at most " + std::to_string(kMostPoints) + " entries, got " +
                                                     std::to_string(value->size()));
        } else {
            for (size_t i = 0; i < value->size(); ++i) {
                const std::string path = Quoted("startingKills") + "[" + std::to_string(i) + "]";
                int kills = 0;
                if (check.ReadInt((*value)[i], path, kills)) {
                    if (kills < 0) {
                        check.Error(path, "must be 0 or more, got " + std::to_string(kills));
                    }
                    arena.startingKills.push_back(kills);
                }
            }
            // Counts the spawn points as listed in the file, so a spawn point that failed to read
            // does not also cause a complaint here.
            if (const Json* spawns = document.contains("spawnPoints") ? &document["spawnPoints"] : nullptr;
                spawns && spawns->is_array() && spawns->size() != value->size()) {
                check.Error(Quoted("startingKills"), "needs one entry per spawn point (" +
                                                         std::to_string(spawns->size()) + "), got " +
                                                         std::to_string(value->size()));
            }
        }
    }
    if (regions) {
        // Listed per region, read above.
    } else if (const Json* value = member("wanderPoints")) {
        check.ReadPoints(*value, Quoted("wanderPoints"), 1, arena.wanderPoints);
    }
    if (const Json* value = member("waterBoosterPoints")) {
        check.ReadPoints(*value, Quoted("waterBoosterPoints"), 1, arena.waterBoosterPoints);
    }
    if (const Json* value = member("speedBoosterPoints")) {
        check.ReadPoints(*value, Quoted("speedBoosterPoints"), 1, arena.speedBoosterPoints);
    }
    if (arena.family == ArenaFamily::Platforms) {
        bool tilesOk = false;
        if (const Json* value = member("tiles")) {
            tilesOk = ReadTiles(check, *value, arena);
        }
        if (const Json* value = member("enemyPoints2")) {
            check.ReadPoints(*value, Quoted("enemyPoints2"), 1, arena.enemyPoints2);
            // Points are matched to tiles by position, counted from the end, so the check makes
            // sense only if every tile and every point was read. One dropped point would shift all
            // those before or after it onto the wrong tile.
            if (tilesOk && value->is_array() && arena.enemyPoints2.size() == value->size()) {
                CheckEnemyPoints2(check, arena);
            }
        }
        if (const Json* value = member("navigation")) {
            ReadNavigation(check, *value, arena.navigation);
        }
        if (const Json* value = member("agent")) {
            ReadAgent(check, *value, arena.agent);
        }
    } else {
        for (const std::string& name : kPlatformFields) {
            if (document.contains(name)) {
                check.Error(Quoted(name), "only a platforms arena has tiles");
            }
        }
    }
    if (const Json* value = member("tuning")) {
        ReadTuning(check, *value, regions, arena.tuning);
    }
    if (const Json* value = member("theme")) {
        ReadTheme(check, *value, arena.theme);
    }
    if (const Json* value = member("props")) {
        ReadProps(check, *value, arena);
    }

    // A fighter placed off the floor falls out before the match starts.
    if (!arena.floor.empty()) {
        // IsOnFloor includes the tiles, so in a platforms arena a fighter may start on a tile that
        // falls later.
        const auto over = [&](const glm::vec3& p) { return arena.IsOnFloor({p.x, p.z}); };
        // Needs a list without errors so far: a start that failed to read holds no real position,
        // and a floor piece that failed may be the very one the player stands on.
        if (document.contains("playerStart") && result.errors.empty() && !over(arena.playerStart)) {
            check.Error(Quoted("playerStart"), "is not over the floor");
        }
        for (size_t i = 0; i < arena.spawnPoints.size(); ++i) {
            if (!over(arena.spawnPoints[i])) {
                check.Error(Quoted("spawnPoints") + "[" + std::to_string(i) + "]", "is not over the floor");
            }
        }
        if (regions && !arena.regions.empty()) {
            // The flag is worked out afresh, after the check above. If the player's start was just
            // found to be off the floor, the list is no longer empty and CheckRegions leaves the
            // start alone.
            CheckRegions(check, arena, document.contains("playerStart") && result.errors.empty());
        }
        for (size_t i = 0; i < arena.props.size(); ++i) {
            // The reverse of the other checks: props belong outside the floor, and being over any
            // piece or tile is the error.
            if (over(arena.props[i].at)) {
                check.Error(Quoted("props") + "[" + std::to_string(i) + "]",
                            "stands on the floor, where it would hide the fighters");
            }
        }
    }
    // Comes after the last check, so that the count of untold problems is complete. It adds
    // nothing to an empty list, so the test below still sees whether the arena passed.
    check.Finish();
    if (result.errors.empty()) {
        // Done only for an arena that passed, and after the checks, which name points by region.
        // From here on a regions arena offers the same joined lists as the other families.
        arena.FlattenRegions();
        result.arena = std::move(arena);
    }
    return result;
}

// Failures are returned as errors in the same form ReadArena uses: a file that cannot be opened, a
// number too large and malformed JSON each give one line and no arena. The number asked for is
// passed on, so that the "level" inside the file can be compared with it.
ArenaLoad LoadArena(const std::filesystem::path& arenaDir, int level) {
    const std::filesystem::path path = arenaDir / ArenaFileName(level);
    ArenaLoad result;
    // Opened as binary so that line ends are not translated, and the byte position in a parse
    // error matches the text held here.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        result.errors.push_back(ArenaLabel(level) + ": cannot open " + path.string());
        return result;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::out_of_range& error) {
        result.errors.push_back(ArenaLabel(level) + ": not valid JSON: a number too large (" + error.what() +
                                ")");
        return result;
    } catch (const Json::parse_error& error) {
        // Turn the byte offset into a line and column a designer can find.
        const size_t offset = std::min<size_t>(error.byte == 0 ? 0 : error.byte - 1, text.size());
        size_t line = 1;
        size_t column = 1;
        for (size_t i = 0; i < offset; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        result.errors.push_back(ArenaLabel(level) + ": not valid JSON at line " + std::to_string(line) +
                                ", column " + std::to_string(column));
        return result;
    }
    return ReadArena(document, level);
}

// Puts the text together by hand, with the fields in a fixed order. Which keys appear depends on
// the family and must match what ReadArena demands or refuses for it, so a field added on one side
// needs its counterpart on the other.
std::string WriteArena(const ArenaData& arena) {
    // One point per line keeps the files readable and their diffs small.
    std::ostringstream out;
    const auto points = [&](const char* name, const std::vector<glm::vec3>& list, bool last = false) {
        out << "  \"" << name << "\": [\n";
        for (size_t i = 0; i < list.size(); ++i) {
            // JSON does not allow a comma after the last entry, so it is written only when another
            // point follows. An empty list still gives a valid pair of brackets.
            out << "    " << Point(list[i]).dump() << (i + 1 < list.size() ? "," : "") << "\n";
        }
        out << "  ]" << (last ? "" : ",") << "\n";
    };
    out << "{\n";
    out << "  \"level\": " << arena.level << ",\n";
    out << "  \"family\": \"" << ToString(arena.family) << "\",\n";
    out << "  \"shape\": \"" << ToString(arena.shape) << "\",\n";
    // Goes through the JSON writer and not straight into the stream, whose default of six
    // significant digits would turn 123.4567 into 123.457.
    out << "  \"size\": " << Json(Clean(arena.size)).dump() << ",\n";
    const auto floor = [&](int region, const char* indent) {
        // Gathers the region's pieces first. They are mixed with the others in arena.floor, and
        // the comma after a piece depends on whether another of the same region follows.
        std::vector<const FloorPiece*> pieces;
        for (const FloorPiece& piece : arena.floor) {
            if (piece.region == region) {
                pieces.push_back(&piece);
            }
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            Json outline = Json::array();
            for (const glm::vec2& p : pieces[i]->outline) {
                outline.push_back(Json::array({Clean(p.x), Clean(p.y)}));
            }
            Json entry = Json::object();
            entry["outline"] = outline;
            entry["top"] = Clean(pieces[i]->top);
            entry["thickness"] = Clean(pieces[i]->thickness);
            out << indent << entry.dump() << (i + 1 < pieces.size() ? "," : "") << "\n";
        }
    };
    const bool regions = arena.family == ArenaFamily::Regions;
    out << "  \"floor\": [\n";
    floor(-1, "    ");
    out << "  ],\n";
    out << "  \"playerStart\": " << Point(arena.playerStart).dump() << ",\n";
    out << "  \"camera\": " << Point(arena.camera).dump() << ",\n";
    // A regions arena does hold these lists, filled by FlattenRegions, but they are copies of what
    // its regions carry. Writing them would make ReadArena refuse the file.
    if (!regions) {
        points("spawnPoints", arena.spawnPoints);
        out << "  \"startingKills\": " << Json(arena.startingKills).dump() << ",\n";
        points("wanderPoints", arena.wanderPoints);
    }
    points("waterBoosterPoints", arena.waterBoosterPoints);
    points("speedBoosterPoints", arena.speedBoosterPoints);
    if (regions) {
        out << "  \"regions\": [\n";
        for (size_t r = 0; r < arena.regions.size(); ++r) {
            const ArenaRegion& region = arena.regions[r];
            const auto list = [&](const char* name, const std::vector<glm::vec3>& items) {
                out << "      \"" << name << "\": [";
                for (size_t i = 0; i < items.size(); ++i) {
                    // The comma comes before each point but the first, so an empty list closes on
                    // the same line as [] while a filled one gets a line for each point.
                    out << (i == 0 ? "\n" : ",\n") << "        " << Point(items[i]).dump();
                }
                out << (items.empty() ? "" : "\n      ") << "],\n";
            };
            out << "    {\n";
            out << "      \"colour\": \"" << HexColour(region.colour) << "\",\n";
            out << "      \"floor\": [\n";
            // Region r's floor is picked out of the arena's list by its tag, so the tags must
            // match the positions in arena.regions, as they do after ReadRegions.
            floor(static_cast<int>(r), "        ");
            out << "      ],\n";
            list("spawnPoints", region.spawnPoints);
            out << "      \"startingKills\": " << Json(region.startingKills).dump() << ",\n";
            list("wanderPoints", region.wanderPoints);
            out << "      \"changeRegion\": [";
            for (size_t i = 0; i < region.changeRegion.size(); ++i) {
                out << (i == 0 ? "\n" : ",\n")
                    << "        {\"at\": " << Point(region.changeRegion[i].at).dump()
                    << ", \"nextRegionID\": " << region.changeRegion[i].nextRegionID << "}";
            }
            out << (region.changeRegion.empty() ? "" : "\n      ") << "],\n";
            out << "      \"markers\": [";
            for (size_t i = 0; i < region.markers.size(); ++i) {
                out << (i == 0 ? "\n" : ",\n")
                    << "        {\"centre\": " << Point(region.markers[i].centre).dump()
                    << ", \"size\": " << Point(region.markers[i].size).dump() << "}";
            }
            out << (region.markers.empty() ? "" : "\n      ") << "],\n";
            out << "      \"bot\": {\"speed\": " << Json(Clean(region.botSpeed)).dump()
                << ", \"waterForce\": " << Json(Clean(region.botWaterForce)).dump() << "}\n";
            // Regions are written in their stored order because that order is their number:
            // nextRegionID refers to it, and moving a region would send bots elsewhere.
            out << "    }" << (r + 1 < arena.regions.size() ? "," : "") << "\n";
        }
        out << "  ],\n";
    }
    if (arena.family == ArenaFamily::Platforms) {
        out << "  \"tiles\": [\n";
        for (size_t i = 0; i < arena.tiles.size(); ++i) {
            const PlatformTile& tile = arena.tiles[i];
            // nlohmann keeps keys sorted, so the order of the file is set here by hand.
            Json outline = Json::array();
            for (const glm::vec2& p : tile.piece.outline) {
                outline.push_back(Json::array({Clean(p.x), Clean(p.y)}));
            }
            out << "    {\"index\": " << tile.index << ", \"order\": " << tile.order
                << ", \"destroyTime\": " << tile.destroyTime << ", \"outline\": " << outline.dump()
                << ", \"top\": " << Json(Clean(tile.piece.top)).dump()
                << ", \"thickness\": " << Json(Clean(tile.piece.thickness)).dump() << "}"
                << (i + 1 < arena.tiles.size() ? "," : "") << "\n";
        }
        out << "  ],\n";
        points("enemyPoints2", arena.enemyPoints2);
        Json navigation = Json::object();
        navigation["cellSize"] = Clean(arena.navigation.cellSize);
        navigation["cellHeight"] = Clean(arena.navigation.cellHeight);
        navigation["agentRadius"] = Clean(arena.navigation.agentRadius);
        navigation["agentHeight"] = Clean(arena.navigation.agentHeight);
        navigation["agentMaxClimb"] = Clean(arena.navigation.agentMaxClimb);
        navigation["tileCells"] = arena.navigation.tileCells;
        out << "  \"navigation\": " << navigation.dump() << ",\n";
        Json agent = Json::object();
        agent["speed"] = Clean(arena.agent.speed);
        agent["acceleration"] = Clean(arena.agent.acceleration);
        agent["angularSpeed"] = Clean(arena.agent.angularSpeed);
        agent["stoppingDistance"] = Clean(arena.agent.stoppingDistance);
        agent["patrolWait"] = Clean(arena.agent.patrolWait);
        out << "  \"agent\": " << agent.dump() << ",\n";
    }
    Json tuning = Json::object();
    tuning["firstSpeed"] = Clean(arena.tuning.firstSpeed);
    tuning["playerSpeed"] = Clean(arena.tuning.playerSpeed);
    // Left out for a regions arena because ReadTuning refuses them there; each region's "bot"
    // entry has carried them above.
    if (!regions) {
        tuning["botSpeed"] = Clean(arena.tuning.botSpeed);
        tuning["botWaterForce"] = Clean(arena.tuning.botWaterForce);
    }
    tuning["botViewRadius"] = Clean(arena.tuning.botViewRadius);
    tuning["botViewAngle"] = Clean(arena.tuning.botViewAngle);
    out << "  \"tuning\": " << tuning.dump() << ",\n";
    out << "  \"theme\": {\"floor\": \"" << HexColour(arena.theme.floor) << "\", \"rim\": \""
        << HexColour(arena.theme.rim) << "\", \"sky\": \"" << HexColour(arena.theme.sky) << "\", \"trim\": \""
        << HexColour(arena.theme.trim) << "\", \"pattern\": \"" << ToString(arena.theme.pattern) << "\"},\n";
    out << "  \"props\": [";
    for (size_t i = 0; i < arena.props.size(); ++i) {
        const ArenaProp& prop = arena.props[i];
        out << (i == 0 ? "\n" : ",\n") << "    {\"kind\": \"" << ToString(prop.kind)
            << "\", \"at\": " << Point(prop.at).dump() << ", \"yaw\": " << Json(Clean(prop.yaw)).dump()
            << ", \"scale\": " << Json(Clean(prop.scale)).dump() << "}";
    }
    // The last member of the document, so no comma follows. A field added after the props would
    // need one here.
    out << (arena.props.empty() ? "" : "\n  ") << "]\n";
    out << "}\n";
    return out.str();
}

} // namespace content
