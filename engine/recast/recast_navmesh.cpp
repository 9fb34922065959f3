// engine/recast/recast_navmesh.cpp: builds the tiled navigation mesh from the scene's colliders with Recast,
// rebuilds the tiles whose colliders changed, and answers the mesh's queries with Detour.
#include "engine/recast/recast_navmesh.h"

#include "engine/log.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <tuple>

namespace engine {

namespace {

// Turns the scene's solid colliders into world-space triangles, voxelises them tile by tile into
// walkable polygons, and answers nearest-point and path queries on the result. Build sets up grid,
// mesh and query together and must succeed before Rescan or a query has anything to work on.
// Rescan gathers the colliders again, compares them with mSources, the list the tiles were made
// from, and rebuilds the tiles near a change. Both raise mVersion when polygons were replaced, so
// that holders of polygon references can drop them. NavMesh forwards to the backend and logs
// failures.
constexpr unsigned short kWalkFlag = 1;
// Detour's own limit per polygon; dtCreateNavMeshData refuses a larger value.
constexpr int kVertsPerPoly = 6;
constexpr size_t kSpareSources = 32;
constexpr int kMaxTileBits = 14; // leaves 8 polygon bits and 10 salt bits in Detour's 32-bit references
constexpr int kSphereSegments = 12;
// Bands from pole to pole, so 6 gives 5 rings, 30 degrees apart. Keep it even: WriteRound looks
// for the ring where 2 * r equals this, and with an odd count no ring would reach the full radius.
constexpr int kSphereRings = 6;

// Recast reports failures through its context; keep the first error for the build report.
class BuildContext final : public rcContext {
public:
    BuildContext()
        : rcContext(true) {
        // The base constructor switches on both logging and timers; just the log is wanted here.
        enableTimer(false);
    }
    std::string error;

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        if (category == RC_LOG_ERROR && error.empty()) {
            error.assign(message, static_cast<size_t>(std::max(length, 0)));
        }
    }
};

// Recast's objects must go back through Recast's own free functions, so each gets a deleter for
// unique_ptr. BuildTile can then return early at any step without leaking.
struct FreeHeightfield {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetail {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
std::string Describe(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every problem of the settings in one pass, "field: problem, got value" each.
std::string Validate(const NavMeshSettings& s) {
    std::vector<std::string> problems;
    auto positive = [&](const char* field, float value) {
        // Written as a negated "is good" test so that NaN, which fails every comparison, is
        // reported too.
        if (!(std::isfinite(value) && value > 0.0f)) {
            problems.push_back(std::string(field) + ": must be > 0, got " + Describe(value));
        }
    };
    if (s.walkableLayers == 0) {
        problems.emplace_back("walkableLayers: names no layer");
    }
    // A shared layer would make a collider ground and obstacle at once; Gather would then treat it
    // as walkable.
    if ((s.walkableLayers & s.obstacleLayers) != 0) {
        problems.emplace_back("obstacleLayers: shares layers with walkableLayers");
    }
    positive("agentRadius", s.agentRadius);
    positive("agentHeight", s.agentHeight);
    if (!(std::isfinite(s.agentMaxClimb) && s.agentMaxClimb >= 0.0f)) {
        problems.push_back("agentMaxClimb: must be >= 0, got " + Describe(s.agentMaxClimb));
    }
    if (!(s.agentMaxSlopeDegrees > 0.0f && s.agentMaxSlopeDegrees < 90.0f)) {
        problems.push_back("agentMaxSlopeDegrees: must be between 0 and 90, got " +
                           Describe(s.agentMaxSlopeDegrees));
    }
    positive("cellSize", s.cellSize);
    positive("cellHeight", s.cellHeight);
    if (s.tileCells < 8 || s.tileCells > 256) {
        problems.push_back("tileCells: must be 8 to 256, got " + std::to_string(s.tileCells));
    }
    // Two zero corners are the sign for "fit to the colliders", so they are exempt from the
    // ordering check below. Build makes the same test.
    const bool fit = s.boundsMin == glm::vec3(0.0f) && s.boundsMax == glm::vec3(0.0f);
    if (!fit && (!Finite(s.boundsMin) || !Finite(s.boundsMax) || !(s.boundsMax.x > s.boundsMin.x) ||
                 !(s.boundsMax.y > s.boundsMin.y) || !(s.boundsMax.z > s.boundsMin.z))) {
        problems.emplace_back("boundsMax: must exceed boundsMin on every axis (or leave both zero to fit)");
    }
    std::string joined;
    for (const std::string& problem : problems) {
        joined += (joined.empty() ? "" : "; ") + problem;
    }
    return joined;
}

// Stands for a mesh collider's geometry when two gathers are compared, so no copy of the vertices
// is needed. Each byte is mixed in before the multiplication, which makes the result depend on
// order as well as content.
uint64_t Checksum(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices) {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) {
            hash = (hash ^ p[i]) * 1099511628211ull;
        }
    };
    mix(vertices.data(), vertices.size_bytes());
    mix(indices.data(), indices.size_bytes());
    return hash;
}

// Appends a convex solid's triangles, each turned to face away from `inside` (Recast keeps the side where
// (b - a) × (c - a) points as the surface's top).
class SolidWriter {
public:
    // Keeps a reference, so the source must outlive the writer.
    explicit SolidWriter(NavSource& source)
        : mSource(source) {}
    // Returns the new vertex's index, not its float offset: the third vertex brings the list to 9
    // floats and gets index 2.
    int Vertex(const glm::vec3& p) {
        mSource.vertices.insert(mSource.vertices.end(), {p.x, p.y, p.z});
        return static_cast<int>(mSource.vertices.size() / 3) - 1;
    }
    void Triangle(int a, int b, int c, const glm::vec3& inside) {
        const glm::vec3 pa = At(a);
        const glm::vec3 normal = glm::cross(At(b) - pa, At(c) - pa);
        const glm::vec3 centroid = (pa + At(b) + At(c)) / 3.0f;
        // The normal should point the same way as the line from `inside` to the triangle's middle;
        // if not, swapping two corners reverses it. This lets callers list corners in either
        // order, provided `inside` lies within a convex solid.
        if (glm::dot(normal, centroid - inside) < 0.0f) {
            std::swap(b, c);
        }
        mSource.triangles.insert(mSource.triangles.end(), {a, b, c});
    }

private:
    glm::vec3 At(int i) const {
        const float* v = &mSource.vertices[static_cast<size_t>(i) * 3];
        return {v[0], v[1], v[2]};
    }
    NavSource& mSource;
};

// A sphere (halfLength 0) or capsule along `axis`: rings of vertices between two poles; a capsule's equator
// ring is doubled into the two ends of its cylinder.
void WriteRound(NavSource& source, const glm::vec3& center, const glm::vec3& axis, float radius,
                float halfLength) {
    constexpr float kPi = 3.14159265f;
    SolidWriter out(source);
    // The cross product with Y shrinks towards zero as the axis nears vertical and could not be
    // normalised, so X is used there.
    const glm::vec3 side =
        std::abs(axis.y) < 0.9f ? glm::normalize(glm::cross(axis, glm::vec3(0, 1, 0))) : glm::vec3(1, 0, 0);
    const glm::vec3 other = glm::cross(axis, side);
    std::vector<int> rings;
    std::vector<glm::vec3> ringCenters;
    const int top = out.Vertex(center + axis * (halfLength + radius));
    for (int r = 1; r < kSphereRings; ++r) {
        // Angle from the top pole. For r = 1 it is 30 degrees: the ring lies 0.87 radius along the
        // axis and is 0.5 radius wide.
        const float polar = kPi * static_cast<float>(r) / kSphereRings;
        const float along = std::cos(polar) * radius;
        const float ringRadius = std::sin(polar) * radius;
        float offsets[2] = {along + halfLength, along - halfLength};
        int count = 2;
        // With 6 bands, r = 1 and 2 belong to the upper cap and r = 4 and 5 to the lower one. r =
        // 3 is the equator: a capsule gets it twice, once at each end of the cylinder, while a
        // sphere gets it once. That makes 6 rings for a capsule and 5 for a sphere.
        if (2 * r < kSphereRings) {
            count = 1;
        } else if (2 * r > kSphereRings || halfLength <= 0.0f) {
            offsets[0] = along - halfLength;
            count = 1;
        }
        for (int k = 0; k < count; ++k) {
            const glm::vec3 ringCenter = center + axis * offsets[k];
            ringCenters.push_back(ringCenter);
            for (int s = 0; s < kSphereSegments; ++s) {
                const float azimuth = 2.0f * kPi * static_cast<float>(s) / kSphereSegments;
                rings.push_back(out.Vertex(
                    ringCenter + ringRadius * (std::cos(azimuth) * side + std::sin(azimuth) * other)));
            }
        }
    }
    const int bottom = out.Vertex(center - axis * (halfLength + radius));
    const int ringCount = static_cast<int>(ringCenters.size());
    auto ring = [&](int r, int s) {
        // The modulo closes the ring: segment 12 is segment 0 again.
        return rings[static_cast<size_t>(r * kSphereSegments + s % kSphereSegments)];
    };
    for (int s = 0; s < kSphereSegments; ++s) {
        // Fans close the two poles, and the inner loop fills each gap between neighbouring rings
        // with two triangles per segment. A sphere comes to 120 triangles, a capsule to 144.
        out.Triangle(top, ring(0, s), ring(0, s + 1), center);
        out.Triangle(bottom, ring(ringCount - 1, s), ring(ringCount - 1, s + 1), center);
        for (int r = 0; r + 1 < ringCount; ++r) {
            const glm::vec3 inside =
                (ringCenters[static_cast<size_t>(r)] + ringCenters[static_cast<size_t>(r + 1)]) * 0.5f;
            out.Triangle(ring(r, s), ring(r + 1, s), ring(r + 1, s + 1), inside);
            out.Triangle(ring(r, s), ring(r + 1, s + 1), ring(r, s + 1), inside);
        }
    }
}

} // namespace

// Compares what the triangles are made from, not the triangles, so it works on a freshly gathered
// source that has none yet. The comparison is exact: the slightest move of the transform counts as
// a change. The id is left to the caller to match.
bool NavSource::SameAs(const NavSource& other) const {
    return walkable == other.walkable && world == other.world && shape == other.shape &&
           center == other.center && meshChecksum == other.meshChecksum;
}

// ------------------------------------------------------------------------------------------- the backend

NavMeshBackend::NavMeshBackend(SceneRuntime& runtime)
    : mRuntime(runtime) {
    // Queries pass only through polygons carrying this flag, which BuildTile sets on walkable
    // ones.
    mFilter.setIncludeFlags(kWalkFlag);
    mFilter.setExcludeFlags(0);
}

NavMeshBackend::~NavMeshBackend() = default;

// Fills two parallel lists: colliders[i] is the collider that sources[i] describes. Only the
// inputs are recorded; triangles, areas and bounds stay empty until MakeTriangles. The collider
// pointers are borrowed from the scene and are meant for use right after this call.
void NavMeshBackend::Gather(std::vector<NavSource>& sources, std::vector<const Collider*>& colliders) const {
    colliders.clear();
    sources.clear();
    const uint32_t layers = mSettings.walkableLayers | mSettings.obstacleLayers;
    mRuntime.scene.ForEachObject([&](const GameObject& object) {
        if (!object.activeInHierarchy() || !object.isLive() || (LayerBit(object.layer()) & layers) == 0) {
            return;
        }
        for (const auto& component : object.components()) {
            const auto* collider = dynamic_cast<const Collider*>(component.get());
            if (!collider || !collider->enabled() || collider->isTrigger()) {
                continue;
            }
            // Bodies moved by the simulation do not shape the mesh. Colliders without a body and
            // those on kinematic bodies do.
            if (const Rigidbody* body = collider->attachedRigidbody(); body && !body->isKinematic()) {
                continue;
            }
            NavSource source;
            source.id = collider->InstanceId();
            source.walkable = (LayerBit(object.layer()) & mSettings.walkableLayers) != 0;
            source.world = object.transform().localToWorldMatrix();
            source.center = collider->center();
            switch (collider->shape()) {
            case Collider::Shape::Box:
                // The fourth component names the shape (0 box, 1 sphere, 2 capsule, 3 mesh), so
                // SameAs notices a change of shape even when the other numbers agree.
                source.shape = glm::vec4(static_cast<const BoxCollider*>(collider)->size(), 0.0f);
                break;
            case Collider::Shape::Sphere:
                source.shape = glm::vec4(static_cast<const SphereCollider*>(collider)->radius(), 0, 0, 1);
                break;
            case Collider::Shape::Capsule: {
                const auto* capsule = static_cast<const CapsuleCollider*>(collider);
                // Radius, height and the index of the long axis, in the collider's local units;
                // MakeTriangles applies the scale.
                source.shape = glm::vec4(capsule->radius(), capsule->height(),
                                         static_cast<float>(capsule->direction()), 2);
                break;
            }
            case Collider::Shape::Mesh: {
                const auto* mesh = static_cast<const MeshCollider*>(collider);
                source.shape = glm::vec4(0, 0, 0, 3);
                // Hashes the whole mesh on every gather, so the cost of a Rescan grows with the
                // size of the mesh colliders even when nothing changed.
                source.meshChecksum = Checksum(mesh->vertices(), mesh->indices());
                break;
            }
            }
            sources.push_back(std::move(source));
            colliders.push_back(collider);
        }
    });
}

// Needs a source that Gather filled from this same collider, since sizes, centre and matrix are
// read from the source. Clears the old triangles first, then writes world-space vertices,
// triangles, bounds and one area value per triangle.
void NavMeshBackend::MakeTriangles(const Collider& collider, NavSource& source) const {
    source.vertices.clear();
    source.triangles.clear();
    const glm::mat4& m = source.world;
    const glm::vec3 scale = collider.transform().lossyScale();
    auto world = [&](const glm::vec3& local) { return glm::vec3(m * glm::vec4(local, 1.0f)); };
    switch (collider.shape()) {
    case Collider::Shape::Box: {
        SolidWriter out(source);
        const glm::vec3 half = glm::vec3(source.shape) * 0.5f;
        int corners[8];
        // Each bit of i picks a side on one axis: i = 5 (binary 101) is +x, -y, +z. The face table
        // below relies on this numbering.
        for (int i = 0; i < 8; ++i) {
            corners[i] = out.Vertex(
                world(source.center + half * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1)));
        }
        const glm::vec3 inside = world(source.center);
        // Two triangles per face; the writer turns each outward.
        static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& face : kFaces) {
            out.Triangle(corners[face[0]], corners[face[1]], corners[face[2]], inside);
            out.Triangle(corners[face[0]], corners[face[2]], corners[face[3]], inside);
        }
        break;
    }
    case Collider::Shape::Sphere: {
        // The largest axis scale counts, so a sphere stays round: radius 0.5 under scale (1, 2, 1)
        // becomes 1.
        const float radius =
            source.shape.x * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        WriteRound(source, world(source.center), glm::vec3(0, 1, 0), radius, 0.0f);
        break;
    }
    case Collider::Shape::Capsule: {
        const int axisIndex = static_cast<int>(source.shape.z);
        glm::vec3 localAxis(0.0f);
        localAxis[axisIndex] = 1.0f;
        // The modulo finds the two axes across the capsule: for axis 1 they are 2 and 0.
        const float sideScale =
            std::max(std::abs(scale[(axisIndex + 1) % 3]), std::abs(scale[(axisIndex + 2) % 3]));
        const float radius = source.shape.x * sideScale;
        // The height includes both caps: height 2 with radius 0.5 leaves a half length of 0.5. A
        // height below the diameter would go negative, so it is held at 0 and gives a sphere.
        const float halfLength = std::max(0.0f, source.shape.y * std::abs(scale[axisIndex]) * 0.5f - radius);
        // A zero fourth component leaves the translation out, as suits a direction.
        const glm::vec3 axis = glm::normalize(glm::vec3(m * glm::vec4(localAxis, 0.0f)));
        WriteRound(source, world(source.center), axis, radius, halfLength);
        break;
    }
    case Collider::Shape::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(collider);
        for (const glm::vec3& v : mesh.vertices()) {
            const glm::vec3 p = world(v + source.center);
            source.vertices.insert(source.vertices.end(), {p.x, p.y, p.z});
        }
        const int vertexCount = static_cast<int>(mesh.vertices().size());
        const auto indices = mesh.indices();
        // An incomplete triple at the end is left out: 7 indices give two triangles. Unlike the
        // solids, a mesh keeps its own winding, because it need not be convex and has no single
        // inside to turn away from.
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (static_cast<int>(indices[i]) < vertexCount &&
                static_cast<int>(indices[i + 1]) < vertexCount &&
                static_cast<int>(indices[i + 2]) < vertexCount) {
                source.triangles.insert(source.triangles.end(),
                                        {static_cast<int>(indices[i]), static_cast<int>(indices[i + 1]),
                                         static_cast<int>(indices[i + 2])});
            }
        }
        break;
    }
    }
    // Starts inverted, so the first vertex sets both ends.
    source.boundsMin = glm::vec3(std::numeric_limits<float>::max());
    source.boundsMax = glm::vec3(-std::numeric_limits<float>::max());
    for (size_t i = 0; i < source.vertices.size(); i += 3) {
        const glm::vec3 p(source.vertices[i], source.vertices[i + 1], source.vertices[i + 2]);
        source.boundsMin = glm::min(source.boundsMin, p);
        source.boundsMax = glm::max(source.boundsMax, p);
    }
    const int triangleCount = static_cast<int>(source.triangles.size() / 3);
    // Everything starts as unwalkable, one entry per triangle. Obstacles stay that way but are
    // still rasterised, so they take up space. On walkable layers Recast then marks the triangles
    // whose slope is within the limit.
    source.areas.assign(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    if (source.walkable && triangleCount > 0) {
        BuildContext context;
        rcMarkWalkableTriangles(&context, mSettings.agentMaxSlopeDegrees, source.vertices.data(),
                                static_cast<int>(source.vertices.size() / 3), source.triangles.data(),
                                triangleCount, source.areas.data());
    }
}

// Not limited to the grid: Rescan relies on results outside it to notice growth. Before the first
// Build there is no tile size to divide by, so it returns a default tile.
NavTile NavMeshBackend::TileAt(const glm::vec3& point) const {
    if (mTileWorld <= 0.0f) {
        return {};
    }
    // floor, not a plain cast, keeps points before the origin out of tile 0: with tiles of 10 and
    // origin 0, x = 25 is tile 2 and x = -3 is tile -1.
    return {static_cast<int>(std::floor((point.x - mOrigin.x) / mTileWorld)),
            static_cast<int>(std::floor((point.z - mOrigin.z) / mTileWorld))};
}

void NavMeshBackend::MarkTiles(const glm::vec3& boundsMin, const glm::vec3& boundsMax,
                               std::vector<uint8_t>& dirty) const {
    // A tile rasterises a border around itself, so a collider that near it shapes it too.
    const float border =
        static_cast<float>(static_cast<int>(std::ceil(mSettings.agentRadius / mSettings.cellSize)) + 3) *
        mSettings.cellSize;
    const NavTile low = TileAt(boundsMin - glm::vec3(border, 0, border));
    const NavTile high = TileAt(boundsMax + glm::vec3(border, 0, border));
    // Clamped to the grid, so bounds partly outside mark just the tiles that exist. Height plays
    // no part, as there is one layer of tiles.
    for (int z = std::max(low.z, 0); z <= std::min(high.z, mTilesZ - 1); ++z) {
        for (int x = std::max(low.x, 0); x <= std::min(high.x, mTilesX - 1); ++x) {
            dirty[static_cast<size_t>(z * mTilesX + x)] = 1;
        }
    }
}

// Leaves the previous mesh, grid, sources and settings in force if it fails at any point. The new
// mesh and query live in local variables until every tile is built.
NavBuildReport NavMeshBackend::Build(const NavMeshSettings& settings) {
    NavBuildReport report;
    report.error = Validate(settings);
    if (!report.ok()) {
        report.error = "navigation: " + report.error;
        return report;
    }
    // The new settings go in early because Gather, MakeTriangles and BuildTile read mSettings, so
    // each failure below has to put the old ones back.
    const NavMeshSettings previous = mSettings;
    mSettings = settings;
    std::vector<const Collider*> colliders;
    std::vector<NavSource> sources;
    Gather(sources, colliders);
    glm::vec3 low(std::numeric_limits<float>::max());
    glm::vec3 high(-std::numeric_limits<float>::max());
    bool anyWalkable = false;
    for (size_t i = 0; i < sources.size(); ++i) {
        MakeTriangles(*colliders[i], sources[i]);
        // Only walkable geometry decides the fitted bounds; an obstacle far away does not enlarge
        // the grid.
        if (sources[i].walkable && !sources[i].triangles.empty()) {
            anyWalkable = true;
            low = glm::min(low, sources[i].boundsMin);
            high = glm::max(high, sources[i].boundsMax);
        }
    }
    if (!anyWalkable) {
        mSettings = previous;
        report.error =
            "navigation: no enabled, solid, static or kinematic collider on the walkable layers (mask 0x" +
            [&] {
                std::ostringstream hex;
                hex << std::hex << settings.walkableLayers;
                return hex.str();
            }() +
            ")";
        return report;
    }
    const bool fit = settings.boundsMin == glm::vec3(0.0f) && settings.boundsMax == glm::vec3(0.0f);
    if (!fit) {
        low = settings.boundsMin;
        high = settings.boundsMax;
    } else {
        // One cell of margin sideways, and an agent's height below and above, so that obstacles
        // over the highest ground still fall inside the voxel volume.
        low -= glm::vec3(settings.cellSize, settings.agentHeight, settings.cellSize);
        high += glm::vec3(settings.cellSize, settings.agentHeight, settings.cellSize);
    }
    const float tileWorld = static_cast<float>(settings.tileCells) * settings.cellSize;
    // Rounded up so the last, partly used tile exists: 64 cells of 0.25 make tiles of 16, and a
    // width of 40 needs 2.5, so 3.
    const int tilesX = std::max(1, static_cast<int>(std::ceil((high.x - low.x) / tileWorld)));
    const int tilesZ = std::max(1, static_cast<int>(std::ceil((high.z - low.z) / tileWorld)));
    // Bits needed to number the tiles: 3 x 3 = 9 rounds up to 16, whose bit width is 5, less 1
    // gives 4. A single tile needs 0.
    const int tileBits = std::bit_width(std::bit_ceil(static_cast<unsigned>(tilesX * tilesZ))) - 1;
    if (tileBits > kMaxTileBits) {
        mSettings = previous;
        report.error = "navigation: " + std::to_string(tilesX) + " x " + std::to_string(tilesZ) +
                       " tiles exceed the " + std::to_string(1 << kMaxTileBits) +
                       " a mesh can hold; raise tileCells or cellSize";
        return report;
    }

    MeshPtr mesh(dtAllocNavMesh());
    dtNavMeshParams params{};
    params.orig[0] = low.x;
    params.orig[1] = low.y;
    params.orig[2] = low.z;
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = 1 << tileBits;
    // Tiles and polygons share 22 bits, leaving Detour the 10 salt bits it insists on. With 4 tile
    // bits that is 16 tiles of up to 262144 polygons.
    params.maxPolys = 1 << (22 - tileBits);
    QueryPtr query(dtAllocNavMeshQuery());
    // The 2048 is the query's pool of search nodes. A search that runs out ends with a partial
    // path, which the callers below allow for.
    if (!mesh || !query || dtStatusFailed(mesh->init(&params)) ||
        dtStatusFailed(query->init(mesh.get(), 2048))) {
        mSettings = previous;
        report.error =
            "navigation: Detour could not make a mesh of " + std::to_string(params.maxTiles) + " tiles";
        return report;
    }

    // Tile builds read the new grid and sources; on failure the old ones come back.
    auto keep = std::make_tuple(mOrigin, mTopY, mTileWorld, mTilesX, mTilesZ);
    mOrigin = low;
    mTopY = high.y;
    mTileWorld = tileWorld;
    mTilesX = tilesX;
    mTilesZ = tilesZ;
    // A swap rather than a move: `sources` now holds the old list, ready to be swapped back on
    // failure.
    std::swap(mSources, sources);
    for (int z = 0; z < tilesZ && report.ok(); ++z) {
        for (int x = 0; x < tilesX && report.ok(); ++x) {
            // The return value is not needed here, because a failure fills report.error and that
            // ends both loops.
            ReplaceTile(*mesh, x, z, report.error);
            report.tilesBuilt.push_back({x, z});
        }
    }
    if (!report.ok()) {
        std::swap(mSources, sources);
        std::tie(mOrigin, mTopY, mTileWorld, mTilesX, mTilesZ) = keep;
        mSettings = previous;
        report.tilesBuilt.clear();
        report.error = "navigation: " + report.error;
        return report;
    }
    // Remembered for Rescan, which may enlarge only a grid that was fitted in the first place.
    mFitBounds = fit;
    // The query holds the mesh's raw address. Moving the owning pointers does not change that
    // address, but the two must always be replaced together.
    mMesh = std::move(mesh);
    mQuery = std::move(query);
    // Room for some colliders more than now (kinematic ones coming into play).
    mGathered.reserve(mSources.size() + kSpareSources);
    mGatheredColliders.reserve(mSources.size() + kSpareSources);
    mDirtyTiles.reserve(static_cast<size_t>(mTilesX * mTilesZ));
    mRescanReport.tilesBuilt.reserve(static_cast<size_t>(mTilesX * mTilesZ));
    // Agents compare this number with the one they last saw and drop corridors that refer to the
    // old mesh.
    ++mVersion;
    report.collidersChanged = static_cast<int>(mSources.size());
    report.tilesWithPolygons = CountTilesWithPolygons();
    return report;
}

// Returns a reference to a kept report, so the next Rescan overwrites what the caller sees. Copy
// it to hold on to it.
const NavBuildReport& NavMeshBackend::Rescan() {
    // The kept report's lists keep their room from one rescan to the next.
    NavBuildReport& report = mRescanReport;
    report.error.clear();
    report.tilesBuilt.clear();
    report.tilesWithPolygons = 0;
    report.collidersChanged = 0;
    if (!mMesh) {
        report.error = "navigation: Rescan before the first Build has nothing to compare with";
        return report;
    }
    std::vector<const Collider*>& colliders = mGatheredColliders;
    std::vector<NavSource>& now = mGathered;
    Gather(now, colliders);
    std::vector<uint8_t>& dirty = mDirtyTiles;
    dirty.assign(static_cast<size_t>(mTilesX * mTilesZ), 0);
    bool outgrown = false;
    // Both lists are in creation order, which is instance-id order.
    size_t old = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        NavSource& source = now[i];
        // Walks both lists together like a merge. With old ids 3, 5, 8 and new ids 3, 8, 9, the 5
        // is skipped here as gone, 3 and 8 are compared, and 9 is new. This works only while both
        // lists ascend by id.
        while (old < mSources.size() && mSources[old].id < source.id) {
            MarkTiles(mSources[old].boundsMin, mSources[old].boundsMax, dirty); // gone
            ++report.collidersChanged;
            ++old;
        }
        if (old < mSources.size() && mSources[old].id == source.id && mSources[old].SameAs(source)) {
            // The fresh source has no triangles yet; taking over the old entry brings its
            // triangles and bounds along without computing them again.
            source = std::move(mSources[old++]);
            continue;
        }
        // A changed collider marks its old place as well as its new one, since the tiles it left
        // must get their ground back.
        if (old < mSources.size() && mSources[old].id == source.id) {
            MarkTiles(mSources[old].boundsMin, mSources[old].boundsMax, dirty);
            ++old;
        }
        MakeTriangles(*colliders[i], source);
        ++report.collidersChanged;
        // Nothing to rasterise, so there are no bounds to mark either.
        if (source.triangles.empty()) {
            continue;
        }
        MarkTiles(source.boundsMin, source.boundsMax, dirty);
        const NavTile low = TileAt(source.boundsMin);
        const NavTile high = TileAt(source.boundsMax);
        // Just walkable sources count, as they alone set the fitted bounds. Obstacles beyond the
        // grid have no ground there to block.
        outgrown = outgrown ||
                   (source.walkable && (low.x < 0 || low.z < 0 || high.x >= mTilesX || high.z >= mTilesZ ||
                                        source.boundsMin.y < mOrigin.y || source.boundsMax.y > mTopY));
    }
    // Old entries left after the last new id were removed from the scene.
    for (; old < mSources.size(); ++old) {
        MarkTiles(mSources[old].boundsMin, mSources[old].boundsMax, dirty);
        ++report.collidersChanged;
    }
    if (outgrown && mFitBounds) {
        // `report` refers to mRescanReport, which the next line overwrites, and Build counts every
        // collider as changed. The count of real changes is therefore saved first and put back.
        const int changed = report.collidersChanged;
        mRescanReport = Build(mSettings);
        mRescanReport.collidersChanged = changed;
        return mRescanReport;
    }
    // The old list goes to the scratch side, so that both keep their room.
    std::swap(mSources, now);
    // The new list has to be in mSources by now, because BuildTile reads the geometry from there.
    for (int z = 0; z < mTilesZ; ++z) {
        for (int x = 0; x < mTilesX; ++x) {
            if (dirty[static_cast<size_t>(z * mTilesX + x)] && ReplaceTile(*mMesh, x, z, report.error)) {
                report.tilesBuilt.push_back({x, z});
            }
        }
    }
    // Without a replaced tile the version stays, and agents keep their corridors.
    if (!report.tilesBuilt.empty()) {
        ++mVersion;
    }
    if (!report.ok()) {
        report.error = "navigation: " + report.error;
    }
    report.tilesWithPolygons = CountTilesWithPolygons();
    return report;
}

// Builds the new tile before touching the old one, so a failed build leaves the old polygons in
// place. Keeps the first error when several tiles fail, with the tile's coordinates in front.
bool NavMeshBackend::ReplaceTile(dtNavMesh& mesh, int tx, int tz, std::string& error) const {
    unsigned char* data = nullptr;
    int size = 0;
    std::string tileError;
    if (!BuildTile(tx, tz, data, size, tileError)) {
        if (error.empty()) {
            error = "tile (" + std::to_string(tx) + ", " + std::to_string(tz) + "): " + tileError;
        }
        return false;
    }
    // Detour refuses a second tile at an occupied place, so the old one has to go first.
    if (const dtTileRef existing = mesh.getTileRefAt(tx, tz, 0)) {
        mesh.removeTile(existing, nullptr, nullptr);
    }
    // Null data after a successful build means a tile without ground: the old tile is gone,
    // nothing takes its place, and that counts as success. DT_TILE_FREE_DATA hands the buffer to
    // the mesh, but only if addTile succeeds; otherwise it is still ours to free.
    if (data && dtStatusFailed(mesh.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        if (error.empty()) {
            error = "tile (" + std::to_string(tx) + ", " + std::to_string(tz) + "): Detour refused the tile";
        }
        return false;
    }
    return true;
}

// Runs Recast's pipeline for one tile, from voxels through regions and contours to polygons, then
// packs them for Detour. Returns true with `data` still null when the tile has no walkable ground.
// On success the caller owns the buffer. Reads the grid fields and mSources, which have to be
// current.
bool NavMeshBackend::BuildTile(int tx, int tz, unsigned char*& data, int& size, std::string& error) const {
    const NavMeshSettings& s = mSettings;
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlopeDegrees;
    // Each value is rounded to the strict side. With cells of 0.2, height 1.9 becomes 10 cells
    // (2.0), climb 0.5 becomes 2 (0.4) and radius 0.5 becomes 3 (0.6).
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // An edge length of 12 world units in cells: 48 at cellSize 0.25.
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Areas in cells: isolated regions under 16 are dropped, and those under 400 are merged into a
    // neighbour where possible.
    cfg.minRegionArea = 4 * 4;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.tileSize = s.tileCells;
    // The tile is voxelised with a margin of its neighbours' ground. Without it, erosion would
    // treat the tile's edge as a wall and neighbouring tiles would not meet. MarkTiles has to use
    // the same width.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    const float borderWorld = static_cast<float>(cfg.borderSize) * s.cellSize;
    const glm::vec3 tileMin(mOrigin.x + static_cast<float>(tx) * mTileWorld, mOrigin.y,
                            mOrigin.z + static_cast<float>(tz) * mTileWorld);
    // The margin widens the box in x and z only; every tile shares the grid's full height.
    cfg.bmin[0] = tileMin.x - borderWorld;
    cfg.bmin[1] = mOrigin.y;
    cfg.bmin[2] = tileMin.z - borderWorld;
    cfg.bmax[0] = tileMin.x + mTileWorld + borderWorld;
    cfg.bmax[1] = mTopY;
    cfg.bmax[2] = tileMin.z + mTileWorld + borderWorld;

    BuildContext context;
    // Names the step and adds Recast's first logged error if there is one.
    auto failed = [&](const char* step) {
        error = std::string(step) + (context.error.empty() ? "" : ": " + context.error);
        return false;
    };
    std::unique_ptr<rcHeightfield, FreeHeightfield> heightfield(rcAllocHeightfield());
    if (!heightfield || !rcCreateHeightfield(&context, *heightfield, cfg.width, cfg.height, cfg.bmin,
                                             cfg.bmax, cfg.cs, cfg.ch)) {
        return failed("heightfield");
    }
    bool anyGround = false;
    for (const NavSource& source : mSources) {
        // Sources that miss the widened box are skipped, so the cost of a tile depends mainly on
        // what is near it.
        if (source.boundsMax.x < cfg.bmin[0] || source.boundsMin.x > cfg.bmax[0] ||
            source.boundsMax.z < cfg.bmin[2] || source.boundsMin.z > cfg.bmax[2] ||
            source.boundsMax.y < cfg.bmin[1] || source.boundsMin.y > cfg.bmax[1] ||
            source.triangles.empty()) {
            continue;
        }
        anyGround = anyGround || source.walkable;
        // The last argument lets spans whose tops lie within the climb height merge, with the
        // walkable area winning.
        if (!rcRasterizeTriangles(&context, source.vertices.data(),
                                  static_cast<int>(source.vertices.size() / 3), source.triangles.data(),
                                  source.areas.data(), static_cast<int>(source.triangles.size() / 3),
                                  *heightfield, cfg.walkableClimb)) {
            return failed("rasterising");
        }
    }
    // Obstacles alone give no polygons, so the costly steps below are skipped.
    if (!anyGround) {
        return true;
    }
    // This filter can make an unwalkable span walkable when it is a low step above walkable
    // ground, so it runs first. The two after it then remove ledges and places without headroom,
    // including any it just added.
    rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *heightfield);
    rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *heightfield);
    rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *heightfield);

    std::unique_ptr<rcCompactHeightfield, FreeCompact> compact(rcAllocCompactHeightfield());
    if (!compact ||
        !rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *heightfield, *compact)) {
        return failed("compact heightfield");
    }
    // The compact form holds what the later steps need, so the larger voxel data is freed early.
    heightfield.reset();
    // Shrinks the ground by the agent's radius, so a path for its centre keeps its body clear of
    // walls. The order is fixed: the distance field measures the eroded area, and the regions grow
    // from that field.
    if (!rcErodeWalkableArea(&context, cfg.walkableRadius, *compact) ||
        !rcBuildDistanceField(&context, *compact) ||
        !rcBuildRegions(&context, *compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return failed("regions");
    }
    std::unique_ptr<rcContourSet, FreeContours> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&context, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return failed("contours");
    }
    // Ground that erosion or the filters removed entirely ends here as an empty tile, not an
    // error.
    if (contours->nconts == 0) {
        return true;
    }
    std::unique_ptr<rcPolyMesh, FreePolyMesh> polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&context, *contours, cfg.maxVertsPerPoly, *polys)) {
        return failed("polygons");
    }
    // Adds height samples, so that points on the polygons follow slopes and steps more closely.
    std::unique_ptr<rcPolyMeshDetail, FreeDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&context, *polys, *compact, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *detail)) {
        return failed("detail mesh");
    }
    if (polys->npolys == 0) {
        return true;
    }
    // Detour indexes a tile's vertices with 16 bits and would refuse this too; checking here gives
    // a message that says what to change.
    if (polys->nverts >= 0xffff) {
        error = "more than 65534 vertices in one tile; lower tileCells";
        return false;
    }
    // Recast leaves the flags at zero, and the query filter accepts no polygon without a flag.
    // Without this loop the mesh would exist but no query would find it.
    for (int i = 0; i < polys->npolys; ++i) {
        polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    }
    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes these in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    params.tileX = tx;
    // Detour calls the second grid axis y; here it is z.
    params.tileY = tz;
    params.tileLayer = 0;
    // The polygon mesh's bounds no longer include the border, so they are the tile's own and line
    // up with the grid.
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // A bounding tree per tile speeds up the box search behind Nearest.
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "Detour could not pack the tile";
        return false;
    }
    return true;
}

// Needs a built mesh. Detour keeps a fixed array of slots, and a slot without a header holds no
// tile.
int NavMeshBackend::CountTilesWithPolygons() const {
    int count = 0;
    const dtNavMesh& mesh = *mMesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile && tile->header && tile->header->polyCount > 0) {
            ++count;
        }
    }
    return count;
}

// --------------------------------------------------------------------------------------------- queries

bool NavMeshBackend::Nearest(const glm::vec3& point, const glm::vec3& halfExtents, dtPolyRef& ref,
                             glm::vec3& onMesh) const {
    // Cleared first, so a caller sees 0 after every kind of failure. onMesh is written only on
    // success.
    ref = 0;
    if (!mQuery) {
        return false;
    }
    float nearest[3];
    // Detour reports success even if the box holds no polygon, and then leaves the reference at 0,
    // so both are tested.
    if (dtStatusFailed(mQuery->findNearestPoly(glm::value_ptr(point), glm::value_ptr(halfExtents), &mFilter,
                                               &ref, nearest)) ||
        ref == 0) {
        return false;
    }
    onMesh = glm::vec3(nearest[0], nearest[1], nearest[2]);
    return true;
}

// Expects startRef and start to come from Nearest, so that the start lies on its polygon. If it
// returns false, neither the corridor nor `partial` has been changed.
bool NavMeshBackend::PlanCorridor(dtPolyRef startRef, const glm::vec3& start, const glm::vec3& to,
                                  dtPathCorridor& corridor, bool& partial) const {
    dtPolyRef endRef = 0;
    glm::vec3 end;
    // The goal may lie a little off the mesh: radius 0.4 still searches 2 units around it, radius
    // 1 searches 4.
    const float reach = std::max(2.0f, mSettings.agentRadius * 4.0f);
    if (!Nearest(to, glm::vec3(reach, mSettings.agentHeight * 2.0f, reach), endRef, end)) {
        return false;
    }
    dtPolyRef path[detail::AgentPath::kMaxPath];
    int count = 0;
    const dtStatus status = mQuery->findPath(startRef, endRef, glm::value_ptr(start), glm::value_ptr(end),
                                             &mFilter, path, &count, detail::AgentPath::kMaxPath);
    if (dtStatusFailed(status) || count == 0) {
        return false;
    }
    // If the goal cannot be reached, Detour returns the way to the polygon nearest to it, so the
    // last polygon differs from endRef. A path cut short by the buffer or the node pool shows in
    // the same way.
    partial = path[count - 1] != endRef || dtStatusDetail(status, DT_PARTIAL_RESULT);
    if (path[count - 1] != endRef) {
        float closest[3];
        // The corridor's target has to lie on its last polygon, so the goal is pulled back to the
        // closest point there.
        mQuery->closestPointOnPoly(path[count - 1], glm::value_ptr(end), closest, nullptr);
        end = glm::vec3(closest[0], closest[1], closest[2]);
    }
    // reset places the corridor at the start; setCorridor then replaces its polygons and target
    // but not its position, so both calls are needed in this order.
    corridor.reset(startRef, glm::value_ptr(start));
    corridor.setCorridor(glm::value_ptr(end), path, count);
    return true;
}

// True means the corners reach the goal's polygon. On false, `corners` may still hold a way to the
// closest point reached; it is empty if either end is off the mesh or the search failed.
bool NavMeshBackend::FindPath(const glm::vec3& from, const glm::vec3& to,
                              std::vector<glm::vec3>& corners) const {
    corners.clear();
    dtPolyRef startRef = 0;
    glm::vec3 start;
    const glm::vec3 extents(mSettings.agentRadius * 2.0f, mSettings.agentHeight,
                            mSettings.agentRadius * 2.0f);
    // Also covers the time before the first Build: Nearest fails without a query, so mQuery is not
    // used below while it is null.
    if (!Nearest(from, extents, startRef, start)) {
        return false;
    }
    dtPolyRef endRef = 0;
    glm::vec3 end;
    if (!Nearest(to, extents, endRef, end)) {
        return false;
    }
    dtPolyRef path[detail::AgentPath::kMaxPath];
    int count = 0;
    if (dtStatusFailed(mQuery->findPath(startRef, endRef, glm::value_ptr(start), glm::value_ptr(end),
                                        &mFilter, path, &count, detail::AgentPath::kMaxPath)) ||
        count == 0) {
        return false;
    }
    const bool complete = path[count - 1] == endRef;
    if (!complete) {
        float closest[3];
        mQuery->closestPointOnPoly(path[count - 1], glm::value_ptr(end), closest, nullptr);
        end = glm::vec3(closest[0], closest[1], closest[2]);
    }
    float straight[detail::AgentPath::kMaxPath * 3];
    int straightCount = 0;
    // Pulls the polygon path tight into corner points, including start and end. The two null
    // arguments decline the flags and polygon references per corner.
    mQuery->findStraightPath(glm::value_ptr(start), glm::value_ptr(end), path, count, straight, nullptr,
                             nullptr, &straightCount, detail::AgentPath::kMaxPath);
    for (int i = 0; i < straightCount; ++i) {
        corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    }
    return complete && !corners.empty();
}

// ------------------------------------------------------------------------------------ the facility's face

NavMesh::NavMesh(SceneRuntime& runtime)
    : mBackend(std::make_unique<NavMeshBackend>(runtime)) {}
NavMesh::~NavMesh() = default;

// The backend only reports; logging happens here. The report is returned either way, so the caller
// can check ok() itself.
NavBuildReport NavMesh::Build(const NavMeshSettings& settings) {
    NavBuildReport report = mBackend->Build(settings);
    if (!report.ok()) {
        Log::Write(report.error);
    }
    return report;
}

const NavBuildReport& NavMesh::Rescan() {
    const NavBuildReport& report = mBackend->Rescan();
    if (!report.ok()) {
        Log::Write(report.error);
    }
    return report;
}

bool NavMesh::built() const {
    return mBackend->built();
}
const NavMeshSettings& NavMesh::settings() const {
    return mBackend->settings();
}
uint64_t NavMesh::version() const {
    return mBackend->version();
}
NavTile NavMesh::tileGrid() const {
    return mBackend->grid();
}
NavTile NavMesh::TileAt(const glm::vec3& point) const {
    return mBackend->TileAt(point);
}

// The search box reaches past maxDistance at its corners: for a maximum of 1, a point 0.9 away on
// both x and z is 1.27 off and is turned down. Height is limited by agentHeight instead. onMesh
// may have been written even when the result is false.
bool NavMesh::SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& onMesh) const {
    dtPolyRef ref = 0;
    return mBackend->Nearest(point, glm::vec3(maxDistance, mBackend->settings().agentHeight, maxDistance),
                             ref, onMesh) &&
           glm::length(glm::vec2(onMesh.x - point.x, onMesh.z - point.z)) <= maxDistance;
}

bool NavMesh::FindPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) const {
    return mBackend->FindPath(from, to, corners);
}

} // namespace engine
