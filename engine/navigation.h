// engine/navigation.h: a tiled navigation mesh built from the scene's colliders, agents that walk physics
// bodies along paths on it, and a patrol that sends an agent from point to point.
//
// Sections: NavMeshSettings · NavMesh · NavAgent · Patrol.
//
// The mesh is a facility: `runtime.Get<NavMesh>()`. Recast builds it and Detour answers its queries
// (engine/recast/); nothing here names a Recast or Detour type. Units: metres, seconds, degrees.
//
// Call order:
//   1. Build(settings)  validates the settings (an error names the field and the value) and rasterises every
//                       collider on the walkable layers into square tiles; colliders on the obstacle layers
//                       block without being ground. The colliders taken are those of active objects,
//                       enabled, not triggers, and not attached to a dynamic (non-kinematic) Rigidbody:
//                       fighters and loose props move every step and are never ground.
//   2. Rescan()         compares the colliders with those of the last build (layer, enabled, active,
//                       trigger flag, world pose and shape) and rebuilds only the tiles that the changed
//                       ones covered before or cover now. A platform whose layer leaves the walkable set
//                       drops out of the mesh even while bodies still stand on it.
// Every build or rescan that changes a tile increases version(); agents replan when it does.
//
// Ground is the up-facing side of each triangle: boxes, spheres and capsules face outward; a MeshCollider's
// triangle (a, b, c) faces up when (b - a) × (c - a) points up, as the physics floors are written.
// Bounds: when the settings give none, Build fits the walkable colliders; a Rescan whose walkable colliders
// reach beyond them builds the whole mesh again instead.
//
// Queries fill caller-owned buffers. A steady frame of agents allocates nothing; builds and rescans do.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/scene_runtime.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class NavMeshBackend;
class Rigidbody;
namespace detail {
class AgentPath;
}

// ---------------------------------------------------------------------------------------- NavMeshSettings

struct NavMeshSettings {
    uint32_t walkableLayers = 0; // layer bits whose colliders are ground; at least one
    uint32_t obstacleLayers = 0; // layer bits whose colliders block but are never ground
    // The walker the mesh is eroded and cleared for.
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlopeDegrees = 45.0f;
    // Voxel size: horizontal cell and vertical step.
    float cellSize = 0.25f;
    float cellHeight = 0.1f;
    // A tile's edge in cells; a rescan rebuilds whole tiles, so smaller tiles rebuild faster.
    int tileCells = 32;
    // World box the tiles cover; both zero: fit the walkable colliders at Build.
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
};

// ------------------------------------------------------------------------------------------------ NavMesh

struct NavTile {
    int x = 0;
    int z = 0;
    bool operator==(const NavTile&) const = default;
};

struct NavBuildReport {
    std::string error;               // empty on success; then the mesh is unchanged
    std::vector<NavTile> tilesBuilt; // tiles rasterised again, in x-major order
    int tilesWithPolygons = 0;       // tiles of the whole mesh holding walkable ground after the call
    int collidersChanged = 0;        // walkable or obstacle colliders that came, went or changed
    bool ok() const { return error.empty(); }
};

class NavMesh final : public Facility {
public:
    explicit NavMesh(SceneRuntime& runtime);
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces the mesh with one built from the scene now.
    NavBuildReport Build(const NavMeshSettings& settings);
    // Rebuilds the tiles under the colliders that changed since the last Build or Rescan. The report is
    // kept (so that a rescan allocates no list) and holds until the next Build or Rescan.
    const NavBuildReport& Rescan();
    bool built() const;
    const NavMeshSettings& settings() const;
    // Increases whenever a tile is added, replaced or removed.
    uint64_t version() const;
    // Tiles on each axis and the tile that holds a point (which may lie outside the grid).
    NavTile tileGrid() const;
    NavTile TileAt(const glm::vec3& point) const;

    // The nearest point of the mesh within `maxDistance` horizontally and one agent height vertically.
    bool SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& onMesh) const;
    // The corners of the shortest path from the mesh under `from` to the mesh point nearest `to`, both
    // ends included. False, with `corners` cleared, when either end is off the mesh or the path reaches
    // only part of the way (the corners then end where the reachable ground does).
    bool FindPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) const;

    NavMeshBackend& backend() const { return *mBackend; }

private:
    std::unique_ptr<NavMeshBackend> mBackend;
};

// ----------------------------------------------------------------------------------------------- NavAgent

// Walks the Rigidbody on its own object along a path on the mesh. Each fixed step it changes the body's
// horizontal velocity toward the path by at most `acceleration` × step, so pushes, gravity and any velocity
// cap applied by other components still act on the body; it never writes the position. A body with floor
// drag walks by its grip instead: the agent changes the body's floor velocity that way, and the floor
// holds the body to it while it stands, so a push fades into the walk as it would into rest. It turns the
// body about the vertical axis toward where it walks (MoveRotation), at most `angularSpeedDegrees` per
// second.
//
// A path search runs when the destination moves by more than `replanDistance`, when the mesh changes,
// when the agent comes back onto the mesh or is switched on, and every `repathSeconds`. Before each
// search the callbacks added with AddBeforeSearch run, in the order added, so that they can set the
// destination the search will use. A body pushed off the mesh walks back to the nearest point of it
// within `returnDistance`, then plans again; further away it idles and leaves the body to physics.
// Idle or disabled, it takes back its steps (a floor velocity it set) and does nothing else to the body.
class NavAgent final : public Component {
public:
    enum class State : uint8_t {
        Idle,      // no destination, no mesh, no body, or no ground under the destination
        Walking,   // following a path
        Arrived,   // within stoppingDistance of the path's end (the destination, or as near as it goes)
        Returning, // off the mesh, heading back to it
        Stranded,  // off the mesh beyond returnDistance: idles
    };

    NavAgent();
    ~NavAgent() override;

    float speed = 3.5f;                 // metres per second along the path
    float acceleration = 8.0f;          // metres per second², the most it changes the body's velocity by
    float angularSpeedDegrees = 360.0f; // turning rate
    float stoppingDistance = 0.2f;      // how near the path's end counts as there
    float replanDistance = 1.0f;        // a destination moved less than this slides the path's end instead
    float repathSeconds = 1.0f;         // 0: no periodic search
    float returnDistance = 4.0f;        // how far off the mesh it still finds its way back
    bool updateRotation = true;

    void SetDestination(const glm::vec3& destination);
    // Forgets the destination; the agent brakes and idles.
    void ResetPath();
    bool hasDestination() const { return mHasDestination; }
    const glm::vec3& destination() const { return mDestination; }

    State state() const { return mState; }
    // The path's end was reached: the destination itself, or the nearest reachable point to it.
    bool reachedEnd() const { return mState == State::Arrived; }
    // True when the current path stops short of the destination.
    bool pathPartial() const { return mPathPartial; }
    // Along the path's corners to its end; 0 without a path.
    float remainingDistance() const { return mRemainingDistance; }
    // The point it is walking toward now (the next corner, or the way back onto the mesh).
    const glm::vec3& steeringTarget() const { return mSteeringTarget; }
    // Searches run so far (tools, tests).
    int pathSearches() const { return mPathSearches; }

    // Callbacks run before each path search; keep them cheap. Returns an id for RemoveBeforeSearch.
    int AddBeforeSearch(std::function<void()> callback);
    void RemoveBeforeSearch(int id);

    void Fields(FieldWriter& out) const override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void Steer(Rigidbody& body, const glm::vec3& target, float desiredSpeed, float stepSeconds);
    void Brake(Rigidbody& body, float stepSeconds);
    // Changes the body's level walk toward `wanted` by at most acceleration × step.
    void Walk(Rigidbody& body, const glm::vec3& wanted, float stepSeconds);
    void StopWalking();
    void Search();
    void RunBeforeSearch();

    struct Callback {
        int id;
        std::function<void()> fn;
    };
    std::vector<Callback> mBeforeSearch;
    int mNextCallbackId = 1;
    Rigidbody* mBody = nullptr;
    std::unique_ptr<detail::AgentPath> mPath;
    glm::vec3 mDestination{0.0f};
    glm::vec3 mSteeringTarget{0.0f};
    glm::vec3 mWalk{0.0f}; // the floor velocity last set, for a body with floor drag
    float mRemainingDistance = 0.0f;
    float mSinceSearch = 0.0f;
    uint64_t mMeshVersion = 0;
    int mPathSearches = 0;
    State mState = State::Idle;
    bool mHasDestination = false;
    bool mSearchDue = true;
    bool mHasPath = false;
    bool mPathPartial = false;
    bool mReportedNoBody = false;
};

// ------------------------------------------------------------------------------------------------- Patrol

// Sends the NavAgent on its own object to its targets in turn, from the first, wrapping around; an entry
// that is empty (never set, cleared, or destroyed) is skipped. It follows a target that moves, waits
// `waitSeconds` once the agent has reached it, then goes on to the next. With every entry empty it gives
// the agent no destination and the agent keeps the one it had.
class Patrol final : public Component {
public:
    std::vector<Ref<GameObject>> targets;
    float waitSeconds = 0.0f;

    // The entry it is heading for (or waiting at); -1 before the first.
    int currentIndex() const { return mIndex; }

    void Fields(FieldWriter& out) const override;

protected:
    void Start() override;
    void Update() override;

private:
    // The first non-empty entry from `from` on, wrapping; -1 when all are empty.
    int NextFilled(int from) const;

    NavAgent* mAgent = nullptr;
    int mIndex = -1;
    float mWaited = 0.0f;
};

} // namespace engine
