// fuzz/support.cpp: scratch folders, failing checks and the arena checks.
#include "support.h"

#include "engine/json_file.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace fuzz {

namespace {

// Gives the fuzz targets a scratch folder, a way to end the run, and the checks on loader messages
// and arenas. The folder is made on the first call of Scratch and kept in one static pointer;
// FreshFolder hands out emptied folders inside it. Checks report through FUZZ_REQUIRE and Fail,
// which aborts, so they return nothing to their callers. CheckArenaLoad sends a refused load's
// errors to CheckMessages; an accepted arena is tested part by part, then written, read back and
// written again to compare the two texts.
std::filesystem::path MakeScratchDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "spritzel-fuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string, and pattern holds
    // the real folder name afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("spritzel fuzz: cannot make a scratch folder");
        std::abort();
    }
    return pattern;
}

// Never destroyed, so the exit handler that removes the folder can still name it.
const std::filesystem::path& Scratch() {
    static const std::filesystem::path* const dir = [] {
        auto* made = new std::filesystem::path(MakeScratchDir());
        // atexit takes a plain function pointer, so the lambda cannot capture made and asks
        // Scratch() for the path again.
        std::atexit([] {
            std::error_code error;
            // The error_code overload is used because an exception leaving an exit handler would
            // end in std::terminate.
            std::filesystem::remove_all(Scratch(), error);
        });
        return made;
    }();
    return *dir;
}

std::string Describe(const glm::vec3& p) {
    return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
}

bool Finite(const glm::vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool WithinReach(const glm::vec3& p) {
    return Finite(p) && std::abs(p.x) <= 1000.0f && std::abs(p.y) <= 1000.0f && std::abs(p.z) <= 1000.0f;
}

// True when each corner turns left. An empty outline would also return true, and NaN coordinates
// would pass because they compare false with "<= 0", so the caller tests the point count and
// finiteness first.
bool ConvexCounterClockwise(const std::vector<glm::vec2>& outline) {
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = outline[i];
        // The modulo closes the outline: with four points, i = 3 tests points 3, 0 and 1.
        const glm::vec2 b = outline[(i + 1) % n];
        const glm::vec2 c = outline[(i + 2) % n];
        // Cross product of two successive edges. (0,0), (1,0), (1,1) gives 1*1 - 0*0 = 1 and
        // passes; the reverse order gives -1. Three points in a line, or a repeated point, give 0
        // and are refused.
        if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) <= 0.0f) {
            return false;
        }
    }
    return true;
}

void CheckPoints(const std::vector<glm::vec3>& points, const char* field, size_t most) {
    FUZZ_REQUIRE(!points.empty() && points.size() <= most,
                 std::string("accepted arena has ") + std::to_string(points.size()) + " " + field);
    for (const glm::vec3& p : points) {
        FUZZ_REQUIRE(WithinReach(p),
                     std::string("accepted arena has a ") + field + " point out of reach: " + Describe(p));
    }
}

// What engine::ParseJson says of a text that is not JSON.
constexpr std::string_view kReaderWords = "(file): not valid JSON: ";

} // namespace

const std::filesystem::path& ScratchDir() {
    return Scratch();
}

// Each call wipes what an earlier call with the same name left, so two users of one name cannot
// keep files side by side. A missing folder is no error for remove_all, while create_directories
// throws if the folder cannot be made.
std::filesystem::path FreshFolder(std::string_view name) {
    const std::filesystem::path folder = Scratch() / std::string(name);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder);
    return folder;
}

void WriteFile(const std::filesystem::path& file, std::string_view text) {
    // Binary mode and the explicit length below keep the input's bytes as they are, zero bytes and
    // line ends included.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    FUZZ_REQUIRE(static_cast<bool>(out), "cannot write " + file.string());
}

void Fail(const std::string& message) {
    std::fprintf(stderr, "spritzel fuzz: check failed: %s\n", message.c_str());
    // abort() need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

void CheckMessages(const std::vector<std::string>& messages, std::string_view prefix, std::string_view what) {
    for (const std::string& message : messages) {
        // The size must exceed the prefix, since a message that is the prefix alone says nothing.
        // This also keeps the compare at prefix.size() below within the string, where a position
        // past the end would throw.
        FUZZ_REQUIRE(message.size() > prefix.size() && message.compare(0, prefix.size(), prefix) == 0,
                     std::string(what) + ": a message that does not start with \"" + std::string(prefix) +
                         "\": " + message);
        const bool readerWords = message.compare(prefix.size(), kReaderWords.size(), kReaderWords) == 0;
        // The failure message quotes text that is not valid UTF-8. dump() would throw on it by
        // default; the replace handler substitutes the bad bytes, and the ASCII option escapes the
        // rest.
        FUZZ_REQUIRE(
            readerWords || engine::IsValidUtf8(message),
            std::string(what) + ": a message that is not valid UTF-8: " +
                nlohmann::json(message).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    }
}

void CheckArenaLoad(const content::ArenaLoad& load, int level) {
    const std::string label = content::ArenaLabel(level);
    if (!load.arena) {
        FUZZ_REQUIRE(!load.errors.empty(), label + ": refused without saying why");
        // The first twenty problems and a count of the rest.
        FUZZ_REQUIRE(load.errors.size() <= 21,
                     label + ": " + std::to_string(load.errors.size()) + " errors listed");
        CheckMessages(load.errors, label + ": ", "arena errors");
        return;
    }
    FUZZ_REQUIRE(load.errors.empty(), label + ": accepted with errors: " + load.errors.front());
    const content::ArenaData& arena = *load.arena;
    FUZZ_REQUIRE(arena.level == level, label + ": accepted as level " + std::to_string(arena.level));
    // Comparing two booleans catches both mistakes at once: regions in another family's arena, and
    // a regions arena with none.
    FUZZ_REQUIRE(arena.regions.empty() == (arena.family != content::ArenaFamily::Regions),
                 label + ": accepted regions in an arena of another family, or a regions arena without them");
    for (size_t r = 0; r < arena.regions.size(); ++r) {
        const content::ArenaRegion& region = arena.regions[r];
        const std::vector<glm::vec3> wander = region.AllWanderPoints();
        FUZZ_REQUIRE(!wander.empty(), label + ": accepted a region without wander points");
        for (const content::RegionGate& gate : region.changeRegion) {
            // nextRegionID is an index into arena.regions: with three regions, 0 to 2 pass and 3
            // fails.
            FUZZ_REQUIRE(gate.nextRegionID >= 0 && gate.nextRegionID < static_cast<int>(arena.regions.size()),
                         label + ": accepted a gate into region " + std::to_string(gate.nextRegionID));
        }
        // Pairs each point's x with each point's z, not only its own. Points with x, z of (1, 2)
        // and (5, 8) also require (1, 8) and (5, 2) to lie on the region.
        for (const glm::vec3& a : wander) {
            for (const glm::vec3& b : wander) {
                FUZZ_REQUIRE(arena.IsOnRegion(static_cast<int>(r), {a.x, b.z}),
                             label + ": accepted a region whose last bot could be carried off its floor");
            }
        }
    }
    FUZZ_REQUIRE(std::isfinite(arena.size) && arena.size > 0.0f && arena.size <= 500.0f,
                 label + ": accepted size " + std::to_string(arena.size));
    FUZZ_REQUIRE(!arena.floor.empty() && arena.floor.size() <= 64,
                 label + ": accepted " + std::to_string(arena.floor.size()) + " floor pieces");
    for (const content::FloorPiece& piece : arena.floor) {
        FUZZ_REQUIRE(piece.outline.size() >= 3 && piece.outline.size() <= 64,
                     label + ": accepted an outline of " + std::to_string(piece.outline.size()) + " points");
        // Must come before the convexity test, which would let NaN through.
        for (const glm::vec2& p : piece.outline) {
            FUZZ_REQUIRE(std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= 1000.0f &&
                             std::abs(p.y) <= 1000.0f,
                         label + ": accepted an outline point out of reach");
        }
        FUZZ_REQUIRE(ConvexCounterClockwise(piece.outline),
                     label + ": accepted an outline that is not convex");
        FUZZ_REQUIRE(std::isfinite(piece.top) && std::abs(piece.top) <= 100.0f,
                     label + ": accepted floor top");
        FUZZ_REQUIRE(std::isfinite(piece.thickness) && piece.thickness > 0.0f && piece.thickness <= 100.0f,
                     label + ": accepted floor thickness " + std::to_string(piece.thickness));
    }
    FUZZ_REQUIRE(WithinReach(arena.playerStart) && WithinReach(arena.camera),
                 label + ": accepted a player start or camera out of reach");
    // The floor test takes x and z alone, so the height of playerStart has no part in it.
    FUZZ_REQUIRE(arena.IsOnFloor({arena.playerStart.x, arena.playerStart.z}),
                 label + ": accepted a player start off the floor: " + Describe(arena.playerStart));
    CheckPoints(arena.spawnPoints, "spawn", 9);
    for (const glm::vec3& spawn : arena.spawnPoints) {
        FUZZ_REQUIRE(arena.IsOnFloor({spawn.x, spawn.z}),
                     label + ": accepted a spawn point off the floor: " + Describe(spawn));
    }
    // Kills pair with spawn points, so the limit of nine spawn points above also bounds this list.
    FUZZ_REQUIRE(arena.startingKills.size() == arena.spawnPoints.size(),
                 label + ": accepted " + std::to_string(arena.startingKills.size()) + " starting kills for " +
                     std::to_string(arena.spawnPoints.size()) + " bots");
    for (const int kills : arena.startingKills) {
        FUZZ_REQUIRE(kills >= 0, label + ": accepted negative starting kills");
    }
    CheckPoints(arena.wanderPoints, "wander", 256);
    CheckPoints(arena.waterBoosterPoints, "water booster", 256);
    CheckPoints(arena.speedBoosterPoints, "speed booster", 256);
    const content::ArenaTuning& t = arena.tuning;
    // The values are listed by hand; another tuning value goes unchecked until it is added here.
    for (const float value :
         {t.firstSpeed, t.playerSpeed, t.botSpeed, t.botViewRadius, t.botViewAngle, t.botWaterForce}) {
        FUZZ_REQUIRE(std::isfinite(value) && value > 0.0f,
                     label + ": accepted a tuning value of " + std::to_string(value));
    }
    for (const glm::vec3& colour : {arena.theme.floor, arena.theme.rim, arena.theme.sky}) {
        FUZZ_REQUIRE(Finite(colour) && colour.r >= 0.0f && colour.r <= 1.0f && colour.g >= 0.0f &&
                         colour.g <= 1.0f && colour.b >= 0.0f && colour.b <= 1.0f,
                     label + ": accepted a colour out of range");
    }

    // The generator and the check in tests/ go through WriteArena: what was accepted must survive it.
    const std::string written = content::WriteArena(arena);
    const engine::JsonDocument again = engine::ParseJson(written);
    FUZZ_REQUIRE(again.error.empty(), label + ": WriteArena wrote text that is not JSON: " + again.error);
    const content::ArenaLoad reread = content::ReadArena(again.root, level);
    FUZZ_REQUIRE(reread.arena.has_value(),
                 label + ": the written arena does not read back: " +
                     (reread.errors.empty() ? std::string("(no error)") : reread.errors.front()));
    // Comparing texts covers what WriteArena puts out; a field it leaves out would not show up as
    // a difference.
    FUZZ_REQUIRE(content::WriteArena(*reread.arena) == written,
                 label + ": the written arena reads back different");
}

int ArenaLevelOf(std::string_view text) {
    const engine::JsonDocument document = engine::ParseJson(text);
    if (document.error.empty() && document.root.is_object()) {
        const auto found = document.root.find("level");
        if (found != document.root.end() && found->is_number_integer()) {
            // Read as 64 bits before the range test: 4294967297 squeezed into a 32-bit int could
            // turn into 1 and pass as a real level.
            const auto level = found->get<int64_t>();
            if (level >= 1 && level <= 999) {
                return static_cast<int>(level);
            }
        }
    }
    return 1;
}

std::filesystem::path SourceAssetsDir() {
    return std::filesystem::path(SPRITZEL_SOURCE_DIR) / "assets";
}

} // namespace fuzz
