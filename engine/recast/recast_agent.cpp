// engine/recast/recast_agent.cpp: NavAgent: plans on the mesh with Detour's corridor and steers its body
// along the corners with bounded velocity changes.
#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/recast/recast_navmesh.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Moves a body along a planned corridor once per physics step. FixedUpdate drives it: it checks
// body and mesh, finds the ground under the agent, searches again when one is due, then reads the
// corridor's next corners and hands a target to Steer or Brake. Both end in Walk, which limits the
// velocity change per step. SetDestination and the enable hooks only raise flags such as
// mSearchDue and targetMoved, so a new plan appears at the next FixedUpdate. Distances are
// measured flat, ignoring height.
glm::vec3 Flat(const glm::vec3& v) {
    return {v.x, 0.0f, v.z};
}

float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(Flat(a - b));
}

glm::vec3 At(const float* p) {
    return {p[0], p[1], p[2]};
}

} // namespace

NavAgent::NavAgent()
    : mPath(std::make_unique<detail::AgentPath>()) {
    mBeforeSearch.reserve(4);
}

// Defined where detail::AgentPath is a full type, which the unique_ptr needs to destroy it.
NavAgent::~NavAgent() = default;

void NavAgent::SetDestination(const glm::vec3& destination) {
    // Height is compared separately because FlatDistance ignores it: a point one floor up has flat
    // distance 0 yet needs a new plan. The comparison is with the last destination given, so
    // smaller moves go through targetMoved instead of a search.
    const bool moved = !mHasDestination || FlatDistance(destination, mDestination) > replanDistance ||
                       std::abs(destination.y - mDestination.y) > replanDistance;
    const bool nudged = mHasDestination && destination != mDestination;
    if (mState == State::Arrived && mHasDestination &&
        FlatDistance(destination, mDestination) > stoppingDistance) {
        mState = State::Walking; // so that nobody reads "arrived" for a point it has not reached
    }
    mDestination = destination;
    mHasDestination = true;
    if (moved) {
        mSearchDue = true;
    } else if (nudged) {
        mPath->targetMoved = true;
    }
}

// Leaves the velocity alone; the next FixedUpdate sees no destination and stops the walk.
// Returning and Stranded are kept because they describe where the body stands, not where it was
// going.
void NavAgent::ResetPath() {
    mHasDestination = false;
    mHasPath = false;
    mPathPartial = false;
    mRemainingDistance = 0.0f;
    if (mState == State::Walking || mState == State::Arrived) {
        mState = State::Idle;
    }
}

int NavAgent::AddBeforeSearch(std::function<void()> callback) {
    const int id = mNextCallbackId++;
    mBeforeSearch.push_back({id, std::move(callback)});
    return id;
}

// Ids are handed out by counting up, so removing an id twice or an unknown one does nothing.
void NavAgent::RemoveBeforeSearch(int id) {
    std::erase_if(mBeforeSearch, [id](const Callback& c) { return c.id == id; });
}

void NavAgent::RunBeforeSearch() {
    // By index: a callback may add or remove callbacks.
    for (size_t i = 0; i < mBeforeSearch.size(); ++i) {
        const int id = mBeforeSearch[i].id;
        mBeforeSearch[i].fn();
        if (i < mBeforeSearch.size() && mBeforeSearch[i].id != id) {
            --i; // this one removed itself
        }
    }
}

void NavAgent::Start() {
    mBody = GetComponent<Rigidbody>();
    if (!mBody && !mReportedNoBody) {
        mReportedNoBody = true;
        Log::Line("NavAgent on '", gameObject().name,
                  "': no Rigidbody on the object to move; the agent idles");
    }
}

// Whatever path was held is dropped, since body and mesh may have changed while the agent was
// disabled.
void NavAgent::OnEnable() {
    mSearchDue = true;
    mHasPath = false;
    mState = State::Idle;
}

void NavAgent::OnDisable() {
    mHasPath = false;
    mState = State::Idle;
    StopWalking();
}

void NavAgent::FixedUpdate() {
    if (!mBody) {
        mState = State::Idle;
        return;
    }
    const NavMesh* mesh = runtime().Find<NavMesh>();
    if (!mesh || !mesh->built() || !mBody->enabled()) {
        mState = State::Idle;
        mHasPath = false;
        StopWalking();
        return;
    }
    const NavMeshBackend& nav = mesh->backend();
    const NavMeshSettings& settings = nav.settings();
    const float step = runtime().time.fixedDeltaTime();
    const glm::vec3 position = transform().position();
    mSinceSearch += step;
    // Polygon references belong to one version of the mesh, so the corridor goes before anything
    // below can use it.
    if (mesh->version() != mMeshVersion) {
        mMeshVersion = mesh->version();
        mHasPath = false; // its polygons may be gone
        mSearchDue = true;
    }

    dtPolyRef ref = 0;
    glm::vec3 ground;
    // With agentRadius 0.5 and cellSize 0.3 this is 0.6. The search volume is a box, so the flat
    // distance test that follows cuts its corners down to a circle.
    const float tolerance = std::max(settings.agentRadius, settings.cellSize * 2.0f);
    const bool onMesh =
        nav.Nearest(position, glm::vec3(tolerance, settings.agentHeight, tolerance), ref, ground) &&
        FlatDistance(ground, position) <= tolerance;
    if (!onMesh) {
        mHasPath = false;
        mSearchDue = true;
        mRemainingDistance = 0.0f;
        // Off the mesh the agent walks straight to the closest ground within returnDistance,
        // without a corridor. mSearchDue stays raised, so planning resumes on the first step back
        // on the mesh.
        if (nav.Nearest(position, glm::vec3(returnDistance, settings.agentHeight, returnDistance), ref,
                        ground) &&
            FlatDistance(ground, position) <= returnDistance) {
            mState = State::Returning;
            mSteeringTarget = ground;
            Steer(*mBody, ground, speed, step);
        } else {
            mState = State::Stranded;
            StopWalking();
        }
        return;
    }

    // A repathSeconds of 0 or less turns periodic searches off.
    if (mSearchDue || (repathSeconds > 0.0f && mSinceSearch >= repathSeconds)) {
        // Runs before mHasDestination and mDestination are read, so a callback can still set the
        // goal for this very search. Clearing mSearchDue afterwards drops the request such a call
        // raises, which the search below already serves.
        RunBeforeSearch();
        mSearchDue = false;
        mSinceSearch = 0.0f;
        if (mHasDestination) {
            Search();
        }
    }
    if (!mHasDestination || !mHasPath) {
        mState = State::Idle;
        mRemainingDistance = 0.0f;
        StopWalking();
        return;
    }

    dtPathCorridor& corridor = mPath->corridor;
    dtNavMeshQuery& query = nav.query();
    // A small move of the goal drags the corridor's end along the surface, sparing a full search.
    if (mPath->targetMoved) {
        mPath->targetMoved = false;
        corridor.moveTargetPosition(glm::value_ptr(mDestination), &query, &nav.filter());
    }
    corridor.movePosition(glm::value_ptr(ground), &query, &nav.filter());
    if (FlatDistance(At(corridor.getPos()), position) > tolerance) {
        // Pushed somewhere the corridor cannot follow along the surface: plan again next step.
        mSearchDue = true;
    }
    const int corners = corridor.findCorners(mPath->cornerVerts, mPath->cornerFlags, mPath->cornerPolys,
                                             detail::AgentPath::kMaxCorners, &query, &nav.filter());
    float remaining = 0.0f;
    glm::vec3 from = At(corridor.getPos());
    for (int i = 0; i < corners; ++i) {
        const glm::vec3 corner = At(&mPath->cornerVerts[i * 3]);
        remaining += FlatDistance(corner, from);
        from = corner;
    }
    // findCorners returns just the next few corners. Without the end flag on the last one, the
    // rest of the way is added as a straight line, so the distance is a lower estimate on long
    // paths.
    if (corners == 0 || (mPath->cornerFlags[corners - 1] & DT_STRAIGHTPATH_END) == 0) {
        remaining += FlatDistance(At(corridor.getTarget()), from);
    }
    mRemainingDistance = remaining;
    // Measured to the corridor's target, which on a partial path is the closest point that could
    // be reached; mPathPartial tells the two cases apart.
    if (corners == 0 || remaining <= stoppingDistance) {
        mState = State::Arrived;
        mSteeringTarget = At(corridor.getTarget());
        Brake(*mBody, step);
        return;
    }
    mState = State::Walking;
    mSteeringTarget = At(&mPath->cornerVerts[0]);
    // Slow down in time to stop at the end rather than overshoot it.
    const float stopping =
        std::sqrt(2.0f * acceleration * std::max(0.0f, remaining - stoppingDistance * 0.5f));
    Steer(*mBody, mSteeringTarget, std::min(speed, stopping), step);
}

void NavAgent::Search() {
    ++mPathSearches;
    const NavMeshBackend& nav = runtime().Find<NavMesh>()->backend();
    const NavMeshSettings& settings = nav.settings();
    dtPolyRef start = 0;
    glm::vec3 ground;
    const float tolerance = std::max(settings.agentRadius, settings.cellSize * 2.0f);
    // PlanCorridor runs only if the agent stands on the mesh. After a failure mHasPath is false
    // and the agent idles until another search falls due.
    mHasPath = nav.Nearest(transform().position(), glm::vec3(tolerance, settings.agentHeight, tolerance),
                           start, ground) &&
               nav.PlanCorridor(start, ground, mDestination, mPath->corridor, mPathPartial);
    mPath->targetMoved = false;
}

void NavAgent::Steer(Rigidbody& body, const glm::vec3& target, float desiredSpeed, float stepSeconds) {
    const glm::vec3 toTarget = Flat(target - transform().position());
    const float distance = glm::length(toTarget);
    const glm::vec3 direction = distance > 1e-4f ? toTarget / distance : glm::vec3(0.0f);
    Walk(body, direction * desiredSpeed, stepSeconds);

    if (!updateRotation || distance <= 1e-4f) {
        return;
    }
    const glm::quat rotation = transform().rotation();
    const glm::vec3 facing = Flat(rotation * glm::vec3(0.0f, 0.0f, 1.0f));
    if (glm::dot(facing, facing) < 1e-8f) {
        return;
    }
    const glm::vec3 f = glm::normalize(facing);
    // Signed angle around Y: facing +Z with the target towards +X gives +90 degrees. The clamp
    // then allows, at 360 degrees per second and a step of 0.02, at most 7.2 degrees.
    const float angle = std::atan2(glm::cross(f, direction).y, glm::dot(f, direction));
    const float mostTurn = glm::radians(angularSpeedDegrees) * stepSeconds;
    const float turn = std::clamp(angle, -mostTurn, mostTurn);
    if (std::abs(turn) > 1e-5f) {
        body.MoveRotation(glm::normalize(glm::angleAxis(turn, glm::vec3(0.0f, 1.0f, 0.0f)) * rotation));
    }
}

void NavAgent::Brake(Rigidbody& body, float stepSeconds) {
    Walk(body, glm::vec3(0.0f), stepSeconds);
}

void NavAgent::Walk(Rigidbody& body, const glm::vec3& wanted, float stepSeconds) {
    const float most = acceleration * stepSeconds;
    const bool grips = body.floorDrag() > 0.0f;
    // With floor drag, the change starts from the walking velocity asked for last time, kept in
    // mWalk; without it, from the body's real flat velocity, corrected by an impulse-like change.
    // Vertical velocity is left out of both.
    glm::vec3 change = wanted - (grips ? mWalk : Flat(body.velocity()));
    // Scales the whole vector, so direction is kept: acceleration 8 and a step of 0.02 allow a
    // change of 0.16.
    if (const float length = glm::length(change); length > most) {
        change *= most / length;
    }
    if (grips) {
        mWalk += change;
        body.SetFloorVelocity(mWalk);
    } else {
        body.AddForce(change, ForceMode::VelocityChange);
    }
}

void NavAgent::StopWalking() {
    // Skipped when mWalk is already zero, so the floor velocity is not set again on each idle
    // step.
    if (mBody && mWalk != glm::vec3(0.0f)) {
        mWalk = glm::vec3(0.0f);
        mBody->SetFloorVelocity(mWalk);
    }
}

void NavAgent::Fields(FieldWriter& out) const {
    out.Field("speed", speed);
    out.Field("acceleration", acceleration);
    out.Field("angularSpeedDegrees", angularSpeedDegrees);
    out.Field("stoppingDistance", stoppingDistance);
    out.Field("hasDestination", mHasDestination);
    out.Field("destination", mDestination);
    // Written as the enum's number, so reordering State changes the output.
    out.Field("state", static_cast<int>(mState));
    out.Field("remainingDistance", mRemainingDistance);
}

} // namespace engine
