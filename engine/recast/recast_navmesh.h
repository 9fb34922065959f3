// engine/recast/recast_navmesh.h: the navigation mesh on Recast (tile builds) and Detour (the tiled mesh and
// its queries), with the record of the colliders each tile was built from. Backend-internal.
#pragma once

#include "engine/navigation.h"
#include "engine/physics.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One collider as the mesh saw it: what it is, where it was, and its triangles in world space.
struct NavSource {
    uint64_t id = 0; // the collider's instance id
    bool walkable = false;
    glm::mat4 world{1.0f};
    // Shape parameters and, for meshes, a checksum of the local triangles: a change of any rebuilds.
    glm::vec4 shape{0.0f};
    glm::vec3 center{0.0f};
    uint64_t meshChecksum = 0;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
    std::vector<float> vertices;
    std::vector<int> triangles;
    std::vector<unsigned char> areas;

    bool SameAs(const NavSource& other) const;
};

class NavMeshBackend {
public:
    explicit NavMeshBackend(SceneRuntime& runtime);
    ~NavMeshBackend();

    NavBuildReport Build(const NavMeshSettings& settings);
    const NavBuildReport& Rescan();
    bool built() const { return mMesh != nullptr; }
    const NavMeshSettings& settings() const { return mSettings; }
    uint64_t version() const { return mVersion; }
    NavTile grid() const { return {mTilesX, mTilesZ}; }
    NavTile TileAt(const glm::vec3& point) const;

    // The polygon nearest `point` within the half extents; false when there is none.
    bool Nearest(const glm::vec3& point, const glm::vec3& halfExtents, dtPolyRef& ref,
                 glm::vec3& onMesh) const;
    bool FindPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) const;
    // Plans from a polygon to the mesh point nearest `to` into the corridor; `partial` when it stops short.
    bool PlanCorridor(dtPolyRef startRef, const glm::vec3& start, const glm::vec3& to,
                      dtPathCorridor& corridor, bool& partial) const;

    dtNavMeshQuery& query() const { return *mQuery; }
    const dtQueryFilter& filter() const { return mFilter; }

private:
    struct FreeNavMesh {
        void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
    };
    struct FreeQuery {
        void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
    };
    using MeshPtr = std::unique_ptr<dtNavMesh, FreeNavMesh>;
    using QueryPtr = std::unique_ptr<dtNavMeshQuery, FreeQuery>;

    // The colliders the settings take, in instance-id order, each with its shape read; no triangles yet.
    void Gather(std::vector<NavSource>& sources, std::vector<const Collider*>& colliders) const;
    void MakeTriangles(const Collider& collider, NavSource& source) const;
    // A tile's Detour data (dtAlloc'ed, for the mesh to own) from the sources, or null when the tile holds
    // no walkable ground; false with `error` on a Recast or Detour failure.
    bool BuildTile(int tx, int tz, unsigned char*& data, int& size, std::string& error) const;
    bool ReplaceTile(dtNavMesh& mesh, int tx, int tz, std::string& error) const;
    void MarkTiles(const glm::vec3& boundsMin, const glm::vec3& boundsMax, std::vector<uint8_t>& dirty) const;
    int CountTilesWithPolygons() const;

    SceneRuntime& mRuntime;
    NavMeshSettings mSettings;
    std::vector<NavSource> mSources; // as of the last build or rescan
    // A rescan's lists, sized at the build, so that a tile's fall allocates none of them.
    std::vector<NavSource> mGathered;
    std::vector<const Collider*> mGatheredColliders;
    std::vector<uint8_t> mDirtyTiles;
    NavBuildReport mRescanReport;
    MeshPtr mMesh;
    QueryPtr mQuery;
    dtQueryFilter mFilter;
    glm::vec3 mOrigin{0.0f}; // the grid's low corner
    float mTopY = 0.0f;      // the grid's high side
    float mTileWorld = 0.0f; // a tile's edge in metres
    int mTilesX = 0;
    int mTilesZ = 0;
    bool mFitBounds = false;
    uint64_t mVersion = 0;
};

namespace detail {
// An agent's path on the mesh: Detour's corridor and the reused buffers of its queries.
class AgentPath {
public:
    static constexpr int kMaxPath = 256;
    static constexpr int kMaxCorners = 4;
    AgentPath() { corridor.init(kMaxPath); }
    dtPathCorridor corridor;
    float cornerVerts[kMaxCorners * 3] = {};
    unsigned char cornerFlags[kMaxCorners] = {};
    dtPolyRef cornerPolys[kMaxCorners] = {};
    bool targetMoved = false;
};
} // namespace detail

} // namespace engine
